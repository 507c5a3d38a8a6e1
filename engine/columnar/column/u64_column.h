#pragma once
// Opening a column stored as
//
//   column index (m bytes) | column values (codec byte, stats, codec data) | m (u32)
//
// as a Column of unsigned 64-bit codes, or of the value type the codes stand for. The index,
// the codec data and the reader share the bytes handed in; nothing is copied.
#include <cstdint>

#include "engine/columnar/column/column.h"
#include "engine/columnar/column_values/u64_based/load_column_values.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

// A column's opened index and its values part, still unread.
struct ColumnParts {
  ColumnIndex index;
  OwnedBytes values;
};

// Cuts the bytes at the trailing index length and opens the index with `format_version` (the
// columnar file's, which selects the multivalued layout). Bytes too short for the index length
// and an index length past the bytes are invalid data; the index's own errors are unchanged.
IoResult<ColumnParts> open_column_parts(OwnedBytes bytes, std::uint32_t format_version);

// Refuses (invalid data) an index that refers to more value rows than the values hold.
IoResult<void> check_index_fits_values(const ColumnIndex& index, std::uint32_t num_values);

// The index is opened first, so its errors win over those of the values ("Failed to read codec
// type" for an empty values part or an unknown codec byte, then the codec's own). The codes read
// back as values of T through their order-preserving mapping.
template <columnar::ColumnCodeValue T>
IoResult<Column<T>> open_mapped_column(OwnedBytes bytes, std::uint32_t format_version) {
  auto parts = open_column_parts(std::move(bytes), format_version);
  if (!parts) return io_failure(std::move(parts.error()));
  auto values = columnar::load_column_values<T>(std::move(parts->values));
  if (!values) return io_failure(std::move(values.error()));
  if (auto fits = check_index_fits_values(parts->index, (*values)->num_values()); !fits) {
    return io_failure(std::move(fits.error()));
  }
  return Column<T>{std::move(parts->index), std::move(*values)};
}

// The stored codes unchanged.
inline IoResult<Column<std::uint64_t>> open_u64_column(OwnedBytes bytes, std::uint32_t format_version) {
  return open_mapped_column<std::uint64_t>(std::move(bytes), format_version);
}

}  // namespace orvalin
