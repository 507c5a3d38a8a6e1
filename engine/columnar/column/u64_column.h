#pragma once
// Opening a column stored as
//
//   column index (m bytes) | column values (codec byte, stats, codec data) | m (u32)
//
// as a Column of unsigned 64-bit codes. The index, the codec data and the reader share the
// bytes handed in; nothing is copied.
#include <cstdint>

#include "engine/columnar/column/column.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

// `format_version` is the columnar file's and selects the multivalued index layout. The index
// is opened first, so its errors win over those of the values ("Failed to read codec type" for
// an empty values part or an unknown codec byte, then the codec's own). Bytes too short for the
// index length, an index length past the bytes and an index that refers to more value rows than
// the values hold are invalid data.
IoResult<Column<std::uint64_t>> open_u64_column(OwnedBytes bytes, std::uint32_t format_version);

}  // namespace orvalin
