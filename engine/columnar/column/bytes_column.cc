#include "engine/columnar/column/bytes_column.h"

#include <fmt/format.h>

#include "base/bytes/byte_reader.h"
#include "engine/columnar/column/u64_column.h"
#include "engine/storage/file_slice.h"

namespace orvalin {
namespace {

inline constexpr std::size_t kDictionaryLengthBytes = 4;

}  // namespace

IoResult<BytesColumn> open_bytes_column(OwnedBytes bytes, std::uint32_t format_version) {
  if (bytes.len() < kDictionaryLengthBytes) {
    return io_failure(IoError::invalid_data(
        fmt::format("bytes column of {} bytes has no room for its 4-byte dictionary length", bytes.len())));
  }
  const std::size_t body_len = bytes.len() - kDictionaryLengthBytes;
  const std::uint32_t dictionary_len = tolvaran::load_u32_le(bytes.data() + body_len);
  if (dictionary_len > body_len) {
    return io_failure(IoError::invalid_data(fmt::format("bytes column of {} bytes cannot hold a dictionary of {} bytes",
                                                        bytes.len(), dictionary_len)));
  }
  // The dictionary reads its blocks through an in-memory file over its share of the bytes.
  auto dictionary = open_sstable_dictionary(FileSlice(bytes.read_owned_bytes_range(0, dictionary_len)));
  if (!dictionary) return io_failure(std::move(dictionary.error()));
  auto shared_dictionary = std::make_shared<const SSTableDictionary>(std::move(*dictionary));
  auto ordinals = open_u64_column(bytes.read_owned_bytes_range(dictionary_len, body_len), format_version);
  if (!ordinals) return io_failure(std::move(ordinals.error()));
  return BytesColumn{std::move(*ordinals), std::move(shared_dictionary)};
}

}  // namespace orvalin
