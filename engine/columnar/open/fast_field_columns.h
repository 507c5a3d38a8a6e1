#pragma once
// Finding a segment's fast-field column by field name or JSON path ("attrs.color") and opening
// it. The path names a column through the schema; the directory lists the column types stored
// under that name. A missing field, JSON path or column of the wanted type is none, not an
// error. Every call resolves and lists anew; nothing is cached.
//
// Errors: a field that is not fast is the invalid-argument error ("Field \"n\" is not
// configured as fast field"); an I/O error of listing, reading or opening a column becomes
// the IoError variant, holding that error.
#include <optional>
#include <span>
#include <string_view>

#include "engine/columnar/column/bytes_column.h"
#include "engine/columnar/open/dynamic_column.h"
#include "engine/columnar/reader/column_handle.h"
#include "engine/columnar/reader/columnar_reader.h"
#include "engine/storage/engine_error.h"

namespace orvalin {

// The handle of the column of type `column_type` stored under the path's column name.
EngineResult<std::optional<ColumnHandle>> find_fast_field_columns(const FastFieldReaders& readers,
                                                                  std::string_view path, ColumnType column_type);

// The path's Str column, opened.
EngineResult<std::optional<StrColumn>> open_str_fast_field_column(const FastFieldReaders& readers,
                                                                  std::string_view path);

// The path's IpAddr column, opened, with addresses as values.
EngineResult<std::optional<IpColumn>> open_ip_fast_field_column(const FastFieldReaders& readers,
                                                                std::string_view path);

// A column read as unsigned 64-bit codes: the stored codes of numeric, boolean and date-time
// columns (unmapped; callers code their bounds with value_to_u64), the term ordinals of bytes
// and string columns, or the compact codes of IP-address columns.
struct CodeColumn {
  Column<std::uint64_t> column;
  ColumnType column_type;
};

// The first column under the path's name, in type code order, whose type is in `allowed_types`
// (any type when absent; the order of the list does not matter), opened as codes.
EngineResult<std::optional<CodeColumn>> open_fast_field_column(
    const FastFieldReaders& readers, std::string_view path,
    std::optional<std::span<const ColumnType>> allowed_types);

}  // namespace orvalin
