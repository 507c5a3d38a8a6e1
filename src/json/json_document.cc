#include "src/json/json_document.h"

#include <array>
#include <cstddef>

namespace tolvaran {

namespace {

using Json = nlohmann::ordered_json;

bool has_children(const Json& value) { return (value.is_array() || value.is_object()) && !value.empty(); }

Json& last_child(Json& container) {
  if (container.is_array()) return container.get_ref<Json::array_t&>().back();
  return container.get_ref<Json::object_t&>().back().second;
}

// The last child has no children of its own, so ending it frees its own memory and allocates
// nothing; neither does shortening a vector.
void drop_last_child(Json& container) noexcept {
  if (container.is_array())
    container.get_ref<Json::array_t&>().pop_back();
  else
    container.get_ref<Json::object_t&>().pop_back();
}

}  // namespace

void tear_down_json(Json& root) noexcept {
  // The containers above the one being emptied. Past kTearDownPath levels the oldest are
  // forgotten and found again by walking down from the root.
  std::array<Json*, kTearDownPath> path;
  std::size_t depth = 0;
  Json* node = &root;
  for (;;) {
    if (has_children(*node)) {
      Json& child = last_child(*node);
      if (!has_children(child)) {
        drop_last_child(*node);
        continue;
      }
      if (depth == path.size()) depth = 0;
      path[depth++] = node;
      node = &child;
    } else if (depth > 0) {
      node = path[--depth];
    } else if (node != &root) {
      node = &root;
    } else {
      return;
    }
  }
}

}  // namespace tolvaran
