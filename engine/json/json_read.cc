/*
 * Turns parsed JSON values into C++ types, or into a JsonError that names what was expected and
 * where. The scalar readers test the kind and copy the payload out; read_record only matches keys
 * or positions to fields and hands each value to the caller's read_field, whose first failure ends
 * the read. Fields handed over before a failure are not undone, so a failed read can leave a
 * record half filled.
 */
#include "engine/json/json_read.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <fmt/format.h>

namespace orvalin::json {
namespace {

template <class Unsigned>
JsonResult<Unsigned> read_unsigned(const JsonValue& value, std::string_view name) {
  switch (value.kind) {
    case JsonValue::Kind::Unsigned:
      // Compared in 64 bits before the cast, which would otherwise wrap: 4294967296 as a u32 would
      // become 0.
      if (value.unsigned_value > std::numeric_limits<Unsigned>::max()) {
        return std::unexpected(invalid_value(describe_value(value), name, value.begin));
      }
      return static_cast<Unsigned>(value.unsigned_value);
    case JsonValue::Kind::Negative:
      // "-0" is an integer zero.
      if (value.negative_value == 0) return Unsigned{0};
      return std::unexpected(invalid_value(describe_value(value), name, value.begin));
    // A number written 5.0 is a Float and ends here too, as does an integer too large for 64 bits.
    default:
      return std::unexpected(invalid_type(value, name));
  }
}

std::string element_count(std::size_t n) { return n == 1 ? "1 element" : fmt::format("{} elements", n); }

}  // namespace

JsonResult<bool> read_bool(const JsonValue& value) {
  if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
  return value.boolean;
}

JsonResult<std::uint32_t> read_u32(const JsonValue& value) { return read_unsigned<std::uint32_t>(value, "u32"); }
JsonResult<std::uint64_t> read_u64(const JsonValue& value) { return read_unsigned<std::uint64_t>(value, "u64"); }
JsonResult<std::size_t> read_usize(const JsonValue& value) { return read_unsigned<std::size_t>(value, "usize"); }

JsonResult<std::string> read_string(const JsonValue& value) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
  return value.text;
}

JsonResult<std::span<const JsonValue>> read_sequence(const JsonValue& value, std::string_view expected) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, expected));
  // A view into value, not a copy: it is valid only while value lives and its elements stay
  // unchanged.
  return std::span<const JsonValue>(value.elements);
}

JsonResult<void> read_record(const JsonValue& value, const RecordShape& shape, const ReadField& read_field) {
  const std::size_t field_count = shape.fields.size();
  if (value.is_object()) {
    std::vector<bool> seen(field_count, false);
    for (const JsonMember& member : value.members) {
      std::size_t field = 0;
      while (field < field_count && shape.fields[field].key != member.key) ++field;
      if (field == field_count) continue;
      if (seen[field]) return std::unexpected(duplicate_field(member.key, member.key_position));
      seen[field] = true;
      if (auto r = read_field(field, member.value); !r) return r;
    }
    for (std::size_t field = 0; field < field_count; ++field) {
      if (!seen[field] && shape.fields[field].in_object == Presence::Required) {
        // An absent field has no place of its own, so the error points at the closing brace.
        return std::unexpected(missing_field(shape.fields[field].key, value.end));
      }
    }
    return {};
  }
  if (value.is_array()) {
    // Two elements for three fields are read as fields 0 and 1, and if field 2 is required the
    // error says length 2. Surplus elements are never passed on and are refused only after the
    // known fields were read.
    const std::size_t present = std::min(value.elements.size(), field_count);
    for (std::size_t field = 0; field < present; ++field) {
      if (auto r = read_field(field, value.elements[field]); !r) return r;
    }
    for (std::size_t field = present; field < field_count; ++field) {
      if (shape.fields[field].in_array == Presence::Required) {
        return std::unexpected(invalid_length(
            field, fmt::format("struct {} with {}", shape.name, element_count(field_count)), value.end));
      }
    }
    if (value.elements.size() > field_count) {
      return std::unexpected(invalid_length(value.elements.size(),
                                            fmt::format("{} in sequence", element_count(field_count)), value.end));
    }
    return {};
  }
  return std::unexpected(invalid_type(value, fmt::format("struct {}", shape.name)));
}

}  // namespace orvalin::json
