#pragma once
// IndexReader: opens every segment that "meta.json" lists, once, and offers one Searcher over
// them. The reader never reloads: its searcher covers the segments named when it was opened
// for as long as it lives; a changed index is read by opening a new reader.
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/index/index.h"
#include "engine/index/searcher.h"
#include "engine/index/warming.h"
#include "engine/storage/engine_error.h"

namespace orvalin {

class IndexReader {
 public:
  // A new handle on the current searcher; it stays usable after the reader is gone.
  Searcher searcher() const { return *inner_->searcher.load(); }

  const Index& index() const { return inner_->index; }
  std::size_t doc_store_cache_blocks() const { return inner_->doc_store_cache_blocks; }
  const std::shared_ptr<GenerationInventory>& generation_inventory() const {
    return inner_->warming->generation_inventory;
  }

 private:
  friend EngineResult<IndexReader> open_index_reader(const Index& index);

  struct Inner {
    Inner(std::size_t blocks, Index opened, std::shared_ptr<WarmingState> state)
        : doc_store_cache_blocks(blocks), index(std::move(opened)), warming(std::move(state)) {}

    std::size_t doc_store_cache_blocks;
    Index index;
    std::shared_ptr<WarmingState> warming;
    std::atomic<std::shared_ptr<const Searcher>> searcher;  // replaceable; readers never block
    std::shared_ptr<std::atomic<std::uint64_t>> generation_counter = std::make_shared<std::atomic<std::uint64_t>>(0);
  };
  explicit IndexReader(std::shared_ptr<Inner> inner) : inner_(std::move(inner)) {}

  std::shared_ptr<Inner> inner_;
};

// Creates the reader and its first searcher (generation 0). The META lock is held while
// "meta.json" is read and the segments are opened. Errors: the lock refused (lock failure);
// read_index_meta's and open_segment_reader's errors unchanged; a document store that does
// not open (I/O error); nothing is kept on failure.
EngineResult<IndexReader> open_index_reader(const Index& index);

}  // namespace orvalin
