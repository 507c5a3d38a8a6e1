/*
 * Builds an index's reader in one pass: the listed segments are opened, a generation record is
 * made from them and tracked, their document stores are opened, and the searcher made of all this
 * is warmed before it is published in the reader's shared state. The record is taken from the same
 * segment readers that go into the searcher, because the searcher's constructor checks that the
 * two agree. A failure at any step returns its error before an IndexReader exists.
 */
#include "engine/index/index_reader.h"

#include <utility>
#include <vector>

#include "engine/schema/index_meta.h"
#include "engine/store/doc_store_reader.h"

namespace orvalin {

namespace {

// Three of these are references into the reader's shared state, so the caller must keep that state
// alive during the call, as open_index_reader does through `inner`.
struct SearcherInputs {
  const Index& index;
  std::size_t doc_store_cache_blocks;
  WarmingState& warming;
  std::atomic<std::uint64_t>& generation_counter;
};

// Reads "meta.json" and opens its segments in order, under the META lock.
EngineResult<std::vector<SegmentReader>> open_listed_segments(const Index& index) {
  auto lock = index.directory().acquire_lock(make_meta_lock());
  if (!lock) return engine_failure(EngineError(std::move(lock.error())));
  auto metas = read_index_meta(index.directory(), *index.inventory());
  if (!metas) return engine_failure(std::move(metas.error()));
  std::vector<SegmentReader> readers;
  readers.reserve(metas->segments.size());
  for (const SegmentMeta& meta : metas->segments) {
    auto reader = open_segment_reader(Segment{meta, index});
    if (!reader) return engine_failure(std::move(reader.error()));
    readers.push_back(std::move(*reader));
  }
  return readers;
}

EngineResult<std::shared_ptr<const Searcher>> create_searcher(const SearcherInputs& inputs) {
  auto readers = open_listed_segments(inputs.index);
  if (!readers) return engine_failure(std::move(readers.error()));

  SearcherGeneration generation;
  // fetch_add returns the value before the increment: the counter starts at 0, so the first
  // searcher gets id 0 and leaves 1 behind. The id is used up even if a later step fails.
  generation.generation_id = inputs.generation_counter.fetch_add(1);
  // Must run before the readers are moved into the searcher below.
  generation.segments = segment_delete_opstamps(*readers);
  auto tracked = inputs.warming.generation_inventory->track(std::move(generation));

  std::vector<DocStoreReader> stores;
  stores.reserve(readers->size());
  // Stores are pushed in reader order, so one ordinal names the same segment in both vectors.
  for (const SegmentReader& reader : *readers) {
    auto store = open_doc_store(reader.store_file(), inputs.doc_store_cache_blocks);
    if (!store) return engine_failure(EngineError(std::move(store.error())));
    stores.push_back(std::move(*store));
  }

  auto searcher = std::make_shared<const Searcher>(inputs.index, std::move(*readers), std::move(stores),
                                                   std::move(tracked));
  if (auto warmed = warm_new_generation(inputs.warming, *searcher); !warmed) {
    return engine_failure(std::move(warmed.error()));
  }
  return searcher;
}

}  // namespace

EngineResult<IndexReader> open_index_reader(const Index& index) {
  auto inner = std::make_shared<IndexReader::Inner>(kDocStoreCacheBlocks, index,
                                                    std::make_shared<WarmingState>(GenerationInventory::create()));
  // The inputs refer to the Index held by `inner`, not to the caller's argument.
  auto searcher = create_searcher({inner->index, inner->doc_store_cache_blocks, *inner->warming,
                                   *inner->generation_counter});
  if (!searcher) return engine_failure(std::move(searcher.error()));
  inner->searcher.store(std::move(*searcher));
  return IndexReader(std::move(inner));
}

}  // namespace orvalin
