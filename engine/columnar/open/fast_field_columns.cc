/*
 * Resolves a fast-field path to its stored columns and opens one of them, either as its own type
 * or as unsigned 64-bit codes. Both routes list the path's columns first and choose by column type
 * before reading any values. A path without a matching column gives an empty result, while
 * failures in resolving, listing or opening give an error. Storage errors are wrapped as engine
 * errors on the way out; errors from resolving the name pass through as they are.
 */
#include "engine/columnar/open/fast_field_columns.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/columnar/column/u64_column.h"
#include "engine/columnar/open/compact_space_parts.h"
#include "engine/columnar/open/open_dynamic_column.h"
#include "engine/columnar/reader/list_columns.h"
#include "engine/storage/invariant.h"

namespace orvalin {
namespace {

// An I/O error leaves the fast-field code as the IoError variant.
std::unexpected<EngineError> io_engine_failure(IoError error) { return engine_failure(EngineError(std::move(error))); }

// The columns stored under the path's column name, in type code order; none when the path
// names no column.
EngineResult<std::optional<std::vector<ColumnHandle>>> list_path_columns(const FastFieldReaders& readers,
                                                                        std::string_view path) {
  // Both pointers are dereferenced below, so a missing one is treated as a caller's mistake and
  // not as an absent column.
  if (!readers.schema || !readers.columnar) assertion_failed("fast-field readers hold a schema and a columnar file");
  auto name = readers.schema->resolve_fast_field_column(path);
  if (!name) return engine_failure(std::move(name.error()));
  // The outer result tells failure from success and the inner optional tells whether the path
  // names a column, so each needs its own test.
  if (!*name) return std::nullopt;
  auto handles = list_columns(*readers.columnar, **name);
  if (!handles) return io_engine_failure(std::move(handles.error()));
  return std::move(*handles);
}

// K and type must name the same kind of column: type selects the handle and K selects the
// alternative taken from the opened column. If they disagree, get_if returns null and the result
// is empty, with no error.
template <DynamicColumnKind K>
EngineResult<std::optional<DynamicColumn::Alternative<K>>> open_typed(const FastFieldReaders& readers,
                                                                      std::string_view path, ColumnType type) {
  auto handle = find_fast_field_columns(readers, path, type);
  if (!handle) return engine_failure(std::move(handle.error()));
  if (!*handle) return std::nullopt;
  auto column = open_dynamic_column(**handle);
  if (!column) return io_engine_failure(std::move(column.error()));
  if (auto* typed = column->get_if<K>()) return std::move(*typed);
  return std::nullopt;
}

// The column's bytes opened as unsigned 64-bit codes, whatever its type.
IoResult<Column<std::uint64_t>> open_code_column(OwnedBytes bytes, const ColumnHandle& handle) {
  // The five numeric types share one opener because their values are already stored as u64 codes.
  // Text and bytes use term ordinals as codes, and addresses use their compact codes.
  switch (handle.column_type) {
    case ColumnType::I64:
    case ColumnType::U64:
    case ColumnType::F64:
    case ColumnType::Bool:
    case ColumnType::DateTime:
      return open_u64_column(std::move(bytes), handle.format_version);
    case ColumnType::Bytes:
    case ColumnType::Str: {
      // Only the ordinals are kept; the dictionary goes with the rest of the opened column.
      auto column = open_bytes_column(std::move(bytes), handle.format_version);
      if (!column) return io_failure(std::move(column.error()));
      return std::move(column->term_ord_column);
    }
    case ColumnType::IpAddr: {
      auto parts = open_compact_space_parts(std::move(bytes), handle.format_version);
      if (!parts) return io_failure(std::move(parts.error()));
      // The index is moved over unchanged, so rows map to values just as in the address view; only
      // the values are presented differently.
      return Column<std::uint64_t>{std::move(parts->index),
                                   std::make_shared<const columnar::CompactCodeColumn>(std::move(parts->values))};
    }
  }
  // Reached when column_type holds a number that matches no case above.
  return io_failure(unknown_column_code(handle.column_type));
}

}  // namespace

EngineResult<std::optional<ColumnHandle>> find_fast_field_columns(const FastFieldReaders& readers,
                                                                  std::string_view path, ColumnType column_type) {
  auto listed = list_path_columns(readers, path);
  if (!listed) return engine_failure(std::move(listed.error()));
  if (!*listed) return std::nullopt;
  // The handles not returned are released with the listing.
  for (ColumnHandle& handle : **listed) {
    // Returns the first handle of the exact type, moved out of the listing, which is local and
    // dropped on return.
    if (handle.column_type == column_type) return std::move(handle);
  }
  return std::nullopt;
}

EngineResult<std::optional<StrColumn>> open_str_fast_field_column(const FastFieldReaders& readers,
                                                                  std::string_view path) {
  return open_typed<DynamicColumnKind::Str>(readers, path, ColumnType::Str);
}

EngineResult<std::optional<IpColumn>> open_ip_fast_field_column(const FastFieldReaders& readers,
                                                                std::string_view path) {
  return open_typed<DynamicColumnKind::IpAddr>(readers, path, ColumnType::IpAddr);
}

EngineResult<std::optional<CodeColumn>> open_fast_field_column(
    const FastFieldReaders& readers, std::string_view path,
    std::optional<std::span<const ColumnType>> allowed_types) {
  auto listed = list_path_columns(readers, path);
  if (!listed) return engine_failure(std::move(listed.error()));
  if (!*listed) return std::nullopt;
  const auto acceptable = [&](const ColumnHandle& handle) {
    // No list accepts every type, whereas a list that is present but empty accepts none.
    return !allowed_types || std::ranges::find(*allowed_types, handle.column_type) != allowed_types->end();
  };
  // Handles come in type code order, so when several are acceptable the lowest type code wins,
  // whatever the order of allowed_types.
  const auto taken = std::ranges::find_if(**listed, acceptable);
  if (taken == (*listed)->end()) return std::nullopt;
  auto bytes = taken->file_slice.read_bytes();
  if (!bytes) return io_engine_failure(std::move(bytes.error()));
  auto column = open_code_column(std::move(*bytes), *taken);
  if (!column) return io_engine_failure(std::move(column.error()));
  // The type travels with the codes because the same u64 means different things in, say, an I64
  // and an F64 column.
  return CodeColumn{std::move(*column), taken->column_type};
}

}  // namespace orvalin
