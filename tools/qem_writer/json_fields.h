#pragma once
// Typed reads of JSON members for the description loader; every mismatch is an error that
// names the member by its path (e.g. "facts[3].confidence").
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tolvaran::writer::json {

using Json = nlohmann::ordered_json;

std::string member_path(std::string_view parent, std::string_view name);
std::string element_path(std::string_view parent, std::size_t index);

Result<void> expect_object(const Json& value, std::string_view path);
Result<void> expect_array(const Json& value, std::string_view path);
// Refuses members other than `allowed`, so that a misspelt member is not silently ignored.
Result<void> allow_only(const Json& object, std::string_view path, std::initializer_list<std::string_view> allowed);

Result<std::string> to_string(const Json& value, std::string_view path);
Result<double> to_number(const Json& value, std::string_view path);
Result<bool> to_bool(const Json& value, std::string_view path);
// A non-negative integer not above `max`.
Result<std::uint64_t> to_uint(const Json& value, std::string_view path, std::uint64_t max);

// Calls store(n) with the member `name` of `object` read by to_uint; nothing when it is absent.
template <class Store>
Result<void> read_optional_uint(const Json& object, std::string_view path, std::string_view name, std::uint64_t max,
                                Store store) {
  if (!object.contains(name)) return {};
  auto number = to_uint(object[name], member_path(path, name), max);
  if (!number) return std::unexpected(number.error());
  store(*number);
  return {};
}

// An element index given as a number below `count`, or as a text found in `keys`.
Result<std::size_t> to_reference(const Json& value, std::string_view path,
                                 const std::map<std::string, std::size_t>& keys, std::size_t count);

// Compact text, invalid UTF-8 replaced rather than thrown on.
std::string dump(const Json& value);

}  // namespace tolvaran::writer::json
