#include "src/json/json_building.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace tolvaran {

namespace {

using Json = nlohmann::ordered_json;
// The member list that ordered_map is: a plain vector of key and value.
using MemberList = Json::object_t::Container;

MemberList& member_list(Json& object) { return object.get_ref<Json::object_t&>(); }

}  // namespace

void make_room_for_member(Json& object) {
  MemberList& members = member_list(object);
  if (members.size() < members.capacity()) return;
  MemberList grown;
  grown.reserve(std::max<std::size_t>(4, members.size() * 2));
  std::size_t moved = 0;
  try {
    for (; moved < members.size(); ++moved) grown.emplace_back(members[moved].first, std::move(members[moved].second));
  } catch (...) {
    // Only a key's copy can fail; the values taken so far go back, which cannot.
    for (std::size_t i = 0; i < moved; ++i) members[i].second = std::move(grown[i].second);
    throw;
  }
  members.swap(grown);  // what `grown` keeps now is keys and nulls
}

Json& json_member(Json& object, std::string_view key) {
  if (object.is_null()) object = Json::object();
  MemberList& members = member_list(object);
  for (auto& [name, value] : members)
    if (name == key) return value;
  make_room_for_member(object);
  return members.emplace_back(std::string(key), nullptr).second;
}

Json& set_json_member(Json& object, std::string_view key, JsonDocument value) {
  Json& slot = json_member(object, key);
  tear_down_json(slot);
  slot = std::move(value.json());  // what `slot` held is an empty container or a scalar now
  return slot;
}

void copy_json(const Json& from, Json& to) {
  tear_down_json(to);
  if (from.is_array()) {
    to = Json::array();
    auto& elements = to.get_ref<Json::array_t&>();
    elements.reserve(from.size());
    for (const Json& element : from) copy_json(element, elements.emplace_back());
  } else if (from.is_object()) {
    to = Json::object();
    MemberList& members = member_list(to);
    members.reserve(from.size());
    for (const auto& [key, value] : from.get_ref<const Json::object_t&>())
      copy_json(value, members.emplace_back(key, nullptr).second);
  } else {
    to = from;  // a scalar holds no values to end
  }
}

}  // namespace tolvaran
