#pragma once
// Typed reads of parsed JSON values, with the messages that name what was expected.
//
// A record (a struct of named fields) is written either as an object, whose keys may stand in
// any order and whose unknown keys are skipped, or as an array of its values in field order.
// `read_record` walks both forms the same way and leaves the values to the caller.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <span>
#include <string>
#include <string_view>

#include "engine/json/json_error.h"
#include "engine/json/json_value.h"

namespace orvalin::json {

JsonResult<bool> read_bool(const JsonValue& value);                 // expects "a boolean"
JsonResult<std::uint32_t> read_u32(const JsonValue& value);         // expects "u32"
JsonResult<std::uint64_t> read_u64(const JsonValue& value);         // expects "u64"
JsonResult<std::size_t> read_usize(const JsonValue& value);         // expects "usize"
JsonResult<std::string> read_string(const JsonValue& value);        // expects "a string"
// The elements of an array; anything else fails naming `expected`.
JsonResult<std::span<const JsonValue>> read_sequence(const JsonValue& value,
                                                     std::string_view expected = "a sequence");

enum class Presence : std::uint8_t { Optional, Required };
// Short names for the field tables of record readers.
inline constexpr Presence kOptional = Presence::Optional;
inline constexpr Presence kRequired = Presence::Required;

struct RecordField {
  std::string_view key;
  Presence in_object = Presence::Required;
  Presence in_array = Presence::Required;
};

struct RecordShape {
  std::string_view name;  // messages say "struct {name}"
  std::span<const RecordField> fields;
};

// Called once for every field present, with the field's index in the shape.
using ReadField = std::function<JsonResult<void>(std::size_t field, const JsonValue& value)>;

// Reads a record in object or array form:
// - object: keys compare byte for byte; a field's key met twice fails with "duplicate field"
//   before its second value is read; unknown keys are skipped; then the first field required
//   in the object form that did not occur fails with "missing field";
// - array: element i is field i; then the first missing field that is required in the array
//   form fails with "invalid length {i}, expected struct {name} with {n} elements"; an array
//   longer than the record fails with "invalid length {size}, expected {n} elements in sequence";
// - any other value fails with "invalid type: {value}, expected struct {name}".
// Fields not present keep whatever the caller gave them beforehand.
JsonResult<void> read_record(const JsonValue& value, const RecordShape& shape, const ReadField& read_field);

// Stores a successful read into `target`, or passes the failure on.
template <class T, class U>
JsonResult<void> assign(JsonResult<T> read, U& target) {
  if (!read) return std::unexpected(std::move(read.error()));
  target = std::move(*read);
  return {};
}

// null stands for an absent value; anything else goes through `read`.
template <class Read>
auto read_nullable(const JsonValue& value, Read&& read)
    -> JsonResult<std::optional<typename std::invoke_result_t<Read&, const JsonValue&>::value_type>> {
  using Value = typename std::invoke_result_t<Read&, const JsonValue&>::value_type;
  if (value.is_null()) return std::optional<Value>();
  auto read_value = read(value);
  if (!read_value) return std::unexpected(std::move(read_value.error()));
  return std::optional<Value>(std::move(*read_value));
}

// Reads a record into a fresh `T`: `read_field(record, field, value)` fills in one field.
template <class T, class ReadInto>
JsonResult<T> read_record_as(const JsonValue& value, const RecordShape& shape, ReadInto&& read_field) {
  T record{};
  auto read = read_record(value, shape, [&](std::size_t field, const JsonValue& v) -> JsonResult<void> {
    return read_field(record, field, v);
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return record;
}

}  // namespace orvalin::json
