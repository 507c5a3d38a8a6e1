/*
 * Converts between column types, their one-byte codes and their display names, refusing a byte
 * that is no known code.
 */
#include "engine/columnar/reader/column_type.h"

namespace orvalin {

namespace {
// The bound relies on DateTime having the highest code and on codes without gaps: 7 converts, 8
// gives none. A type added after it must move this bound.
constexpr std::uint8_t kLastColumnTypeCode = static_cast<std::uint8_t>(ColumnType::DateTime);
}  // namespace

std::optional<ColumnType> column_type_from_code(std::uint8_t code) {
  if (code > kLastColumnTypeCode) return std::nullopt;
  return static_cast<ColumnType>(code);
}

std::uint8_t column_type_code(ColumnType type) { return static_cast<std::uint8_t>(type); }

std::string_view column_type_name(ColumnType type) {
  switch (type) {
    case ColumnType::I64: return "I64";
    case ColumnType::U64: return "U64";
    case ColumnType::F64: return "F64";
    case ColumnType::Bytes: return "Bytes";
    case ColumnType::Str: return "Str";
    case ColumnType::Bool: return "Bool";
    case ColumnType::IpAddr: return "IpAddr";
    case ColumnType::DateTime: return "DateTime";
  }
  return "?";
}

}  // namespace orvalin
