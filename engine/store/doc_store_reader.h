#pragma once
// The document store of a segment, opened and held: compressed blocks (never read here), the
// skip index that leads from a doc to its block, and the 28-byte footer.
//
//   compressed blocks (D bytes) | skip index | footer (28 bytes)
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/schema/index_meta.h"
#include "engine/storage/file_slice.h"
#include "engine/storage/io_error.h"
#include "engine/store/block_cache.h"
#include "engine/store/skip_index.h"

namespace orvalin {

// Keyword search opens every segment's store with room for this many cached blocks.
inline constexpr std::size_t kDocStoreCacheBlocks = 100;

struct DocStoreReader {
  std::unique_ptr<BlockCache> cache;  // none when opened with a capacity of 0
  FileSlice data;                     // the compressed blocks, bytes [0, D)
  SharedSkipIndex skip_index;
  std::uint64_t data_len = 0;
  std::uint64_t skip_index_len = 0;
  DocStoreCompressor decompressor_id = DocStoreCompressor::Uncompressed;
  std::uint8_t doc_store_version = 0;
};

// Opens a store from the body of its file, reading only the footer and the skip index.
// Errors: "File corrupted. The file is smaller than Footer::SIZE_IN_BYTES (len={})." (unexpected
// end of file); the footer's and the skip index's refusals (invalid data); a data length beyond
// the bytes before the footer (invalid data); read errors unchanged.
IoResult<DocStoreReader> open_doc_store(FileSlice file, std::size_t cache_blocks);

}  // namespace orvalin
