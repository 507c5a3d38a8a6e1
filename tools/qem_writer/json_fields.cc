/*
 * Checks the type and range of single JSON values and turns each mismatch into an error that
 * begins with the value's path. Callers build that path with member_path and element_path as they
 * descend, then pass it to the check or read they need. No state is kept between calls.
 */
#include "tools/qem_writer/json_fields.h"

#include <algorithm>

#include <fmt/format.h>

namespace tolvaran::writer::json {

std::string member_path(std::string_view parent, std::string_view name) {
  // The top-level object has an empty path, so its members appear as "facts" rather than ".facts".
  return parent.empty() ? std::string(name) : fmt::format("{}.{}", parent, name);
}

std::string element_path(std::string_view parent, std::size_t index) { return fmt::format("{}[{}]", parent, index); }

Result<void> expect_object(const Json& value, std::string_view path) {
  if (!value.is_object()) return fail(fmt::format("{}: expected an object", path.empty() ? "description" : path));
  return {};
}

Result<void> expect_array(const Json& value, std::string_view path) {
  if (!value.is_array()) return fail(fmt::format("{}: expected an array", path));
  return {};
}

Result<void> allow_only(const Json& object, std::string_view path, std::initializer_list<std::string_view> allowed) {
  for (const auto& [name, value] : object.items()) {
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      return fail(fmt::format("{}: unknown member", member_path(path, name)));
    }
  }
  return {};
}

Result<std::string> to_string(const Json& value, std::string_view path) {
  if (!value.is_string()) return fail(fmt::format("{}: expected a string", path));
  return value.get_ref<const std::string&>();
}

Result<double> to_number(const Json& value, std::string_view path) {
  if (!value.is_number()) return fail(fmt::format("{}: expected a number", path));
  // Integers pass as well and are converted, so 1 and 1.0 both give 1.0.
  return value.get<double>();
}

Result<bool> to_bool(const Json& value, std::string_view path) {
  if (!value.is_boolean()) return fail(fmt::format("{}: expected true or false", path));
  return value.get<bool>();
}

Result<std::uint64_t> to_uint(const Json& value, std::string_view path, std::uint64_t max) {
  // The parser stores an integer literal as unsigned only when it has no minus sign, so -1 is
  // refused here, and so is 3.0, which is stored as floating point.
  if (!value.is_number_unsigned()) return fail(fmt::format("{}: expected a non-negative integer", path));
  const auto number = value.get<std::uint64_t>();
  if (number > max) return fail(fmt::format("{}: {} is above {}", path, number, max));
  return number;
}

Result<std::size_t> to_reference(const Json& value, std::string_view path,
                                 const std::map<std::string, std::size_t>& keys, std::size_t count) {
  // A text is only ever looked up as a key: "3" means the element whose key is 3, not the element
  // at index 3.
  if (value.is_string()) {
    const auto it = keys.find(value.get_ref<const std::string&>());
    if (it == keys.end()) return fail(fmt::format("{}: no element has the key {:?}", path, value.get<std::string>()));
    return it->second;
  }
  if (!value.is_number_unsigned()) return fail(fmt::format("{}: expected an index or a key", path));
  const auto index = value.get<std::uint64_t>();
  // With a count of 4 the indexes 0 to 3 pass and 4 is refused, so an empty list accepts no index.
  if (index >= count) return fail(fmt::format("{}: there is no element {}", path, index));
  return static_cast<std::size_t>(index);
}

// The indent of -1 keeps everything on one line, and false leaves non-ASCII characters unescaped.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace tolvaran::writer::json
