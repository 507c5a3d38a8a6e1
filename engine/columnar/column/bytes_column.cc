/*
 * Splits the bytes at the trailing length into dictionary and ordinal column, opens the dictionary
 * first and the ordinals second, and returns both as one column. The first step to fail ends the
 * opening with its own error.
 */
#include "engine/columnar/column/bytes_column.h"

#include "engine/columnar/column/u64_column.h"
#include "engine/columnar/column_index/trailing_length_split.h"
#include "engine/storage/file_slice.h"

namespace orvalin {

IoResult<BytesColumn> open_bytes_column(OwnedBytes bytes, std::uint32_t format_version) {
  auto parts = split_at_trailing_length(bytes, "bytes column", "dictionary length", "a dictionary");
  if (!parts) return io_failure(std::move(parts.error()));
  // The dictionary reads its blocks through an in-memory file over its share of the bytes.
  auto dictionary = open_sstable_dictionary(FileSlice(std::move(parts->head)));
  if (!dictionary) return io_failure(std::move(dictionary.error()));
  // Shared ownership lets copies of the column use one opened dictionary.
  auto shared_dictionary = std::make_shared<const SSTableDictionary>(std::move(*dictionary));
  auto ordinals = open_u64_column(std::move(parts->rest), format_version);
  if (!ordinals) return io_failure(std::move(ordinals.error()));
  return BytesColumn{std::move(*ordinals), std::move(shared_dictionary)};
}

}  // namespace orvalin
