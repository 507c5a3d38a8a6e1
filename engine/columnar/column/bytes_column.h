#pragma once
// Bytes and string columns: the column's distinct values in a sorted dictionary, and an ordinal
// column that gives each row the positions of its values in that dictionary.
//
//   dictionary (F bytes, an SSTable whose keys carry no values) | ordinal column (a u64 column) | F (u32)
//
// A string column is laid out and opened the same way; its keys are the UTF-8 bytes of its texts.
#include <cstdint>
#include <memory>

#include "engine/columnar/column/column.h"
#include "engine/sstable/dictionary.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

struct BytesColumn {
  Column<std::uint64_t> term_ord_column;
  std::shared_ptr<const SSTableDictionary> dictionary;

  std::uint64_t num_terms() const { return dictionary->num_terms(); }
};

using StrColumn = BytesColumn;

// Opens the column over its bytes, which it shares. The dictionary's footer, version and index
// are checked first and their errors returned unchanged; then the ordinal column is opened with
// `format_version` (the columnar file's), its errors returned unchanged. Bytes too short for the
// dictionary length, or a dictionary length past the bytes, are invalid data.
IoResult<BytesColumn> open_bytes_column(OwnedBytes bytes, std::uint32_t format_version);

}  // namespace orvalin
