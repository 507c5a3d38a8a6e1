#pragma once
// Searcher: one fixed set of opened segments of an index, in the order of "meta.json", and the
// generation record it was created under. Copies are handles on the same searcher; it lives as
// long as any of them, after its reader is gone too, and is read by any number of threads.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/index/index.h"
#include "engine/storage/live_object_inventory.h"
#include "engine/index/segment_reader.h"
#include "engine/schema/segment_id.h"
#include "engine/store/doc_store_reader.h"

namespace orvalin {

// Segment ids ordered by their 16 bytes, first byte most significant.
struct SegmentIdOrder {
  bool operator()(const SegmentId& a, const SegmentId& b) const { return a.bytes < b.bytes; }
};

using SegmentDeleteOpstamps = std::map<SegmentId, std::optional<std::uint64_t>, SegmentIdOrder>;

// The segments (id to delete opstamp) of one searcher; a repeated id keeps the later opstamp.
struct SearcherGeneration {
  SegmentDeleteOpstamps segments;
  std::uint64_t generation_id = 0;
};

using GenerationInventory = LiveObjectInventory<SearcherGeneration>;

class Searcher {
 public:
  // Builds the searcher's record and checks it against the generation.
  Searcher(Index index, std::vector<SegmentReader> segment_readers, std::vector<DocStoreReader> store_readers,
           TrackedObject<SearcherGeneration> generation);

  const std::vector<SegmentReader>& segment_readers() const { return inner_->segment_readers; }
  // `ordinal` must be below the number of segment readers.
  const SegmentReader& segment_reader(std::uint32_t ordinal) const;
  const std::vector<DocStoreReader>& store_readers() const { return inner_->store_readers; }

  // Alive documents over all segments.
  std::uint64_t num_docs() const;
  // Documents over all segments, deleted ones included: the document count of scoring.
  std::uint64_t total_num_docs() const;

  const Index& index() const { return inner_->index; }
  const SchemaHandle& schema() const { return inner_->index.schema(); }
  const SearcherGeneration& generation() const { return inner_->generation.value(); }

 private:
  struct Inner {
    std::vector<SegmentReader> segment_readers;
    std::vector<DocStoreReader> store_readers;
    Index index;
    TrackedObject<SearcherGeneration> generation;
  };
  std::shared_ptr<const Inner> inner_;
};

// The generation record of a list of segment readers.
SegmentDeleteOpstamps segment_delete_opstamps(const std::vector<SegmentReader>& readers);

}  // namespace orvalin
