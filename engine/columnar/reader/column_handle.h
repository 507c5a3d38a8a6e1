#pragma once
// One listed column: a lazy byte range of the columnar file, with the file's format version
// (which selects the multivalued index layout) and the column's type. Holds the file's handle,
// not the reader it was listed from.
#include <cstdint>

#include "engine/columnar/reader/column_type.h"
#include "engine/storage/file_slice.h"

namespace orvalin {

struct ColumnHandle {
  FileSlice file_slice;
  std::uint32_t format_version = 0;
  ColumnType column_type = ColumnType::U64;
};

}  // namespace orvalin
