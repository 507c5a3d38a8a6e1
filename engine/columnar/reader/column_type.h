#pragma once
// The type of a fast-field column: one byte, the last byte of the column's directory key.
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvalin {

enum class ColumnType : std::uint8_t {
  I64 = 0,
  U64 = 1,
  F64 = 2,
  Bytes = 3,
  Str = 4,
  Bool = 5,
  IpAddr = 6,
  DateTime = 7,
};

// The type of a code, none for the invalid codes 8 to 255.
std::optional<ColumnType> column_type_from_code(std::uint8_t code);
std::uint8_t column_type_code(ColumnType type);
std::string_view column_type_name(ColumnType type);  // "U64"

}  // namespace orvalin
