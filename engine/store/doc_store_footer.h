#pragma once
// The 28-byte footer that closes a document store:
//
//   version (u32) | data length D (u64) | compressor id (u8) | 15 bytes not interpreted
//
// D is the length of the compressed blocks, which is also where the skip index starts.
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/bytes/byte_reader.h"
#include "engine/schema/index_meta.h"
#include "engine/storage/io_error.h"

namespace orvalin {

inline constexpr std::size_t kDocStoreFooterSize = 28;

struct DocStoreFooter {
  std::uint32_t doc_store_version = 0;
  std::uint64_t data_len = 0;
  DocStoreCompressor decompressor_id = DocStoreCompressor::Uncompressed;
  std::array<std::uint8_t, 15> reserved{};
};

// Reads the footer's 28 bytes. Errors (invalid data): "Invalid doc store version {}" for a
// version other than 1 and 2; "Unknown doc store compressor id {}" for an id other than 0
// ("none") and 1 ("lz4").
IoResult<DocStoreFooter> read_doc_store_footer(tolvaran::Bytes bytes);

}  // namespace orvalin
