#include "engine/store/doc_store_footer.h"

#include <algorithm>

#include <fmt/format.h>

namespace orvalin {
namespace {

constexpr std::uint32_t kDocStoreVersion1 = 1;
constexpr std::uint32_t kDocStoreVersion2 = 2;
constexpr std::size_t kDataLenAt = 4;
constexpr std::size_t kCompressorAt = 12;
constexpr std::size_t kReservedAt = 13;

}  // namespace

IoResult<DocStoreFooter> read_doc_store_footer(tolvaran::Bytes bytes) {
  if (bytes.size() != kDocStoreFooterSize) return io_failure(IoError::failed_to_fill_whole_buffer());
  DocStoreFooter footer;
  footer.doc_store_version = tolvaran::load_u32_le(bytes.data());
  if (footer.doc_store_version != kDocStoreVersion1 && footer.doc_store_version != kDocStoreVersion2) {
    return io_failure(IoError::invalid_data(fmt::format("Invalid doc store version {}", footer.doc_store_version)));
  }
  footer.data_len = tolvaran::load_u64_le(bytes.data() + kDataLenAt);
  // Only the compressors that the index settings name; any other id would leave the blocks
  // unreadable, so the store is refused now rather than at its first fetch.
  const std::uint8_t id = bytes[kCompressorAt];
  if (id != static_cast<std::uint8_t>(DocStoreCompressor::Uncompressed) &&
      id != static_cast<std::uint8_t>(DocStoreCompressor::Lz4)) {
    return io_failure(IoError::invalid_data(fmt::format("Unknown doc store compressor id {}", id)));
  }
  footer.decompressor_id = static_cast<DocStoreCompressor>(id);
  std::copy_n(bytes.begin() + kReservedAt, footer.reserved.size(), footer.reserved.begin());
  return footer;
}

}  // namespace orvalin
