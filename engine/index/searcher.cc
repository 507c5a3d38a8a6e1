/*
 * Holds the opened segments of a searcher as one immutable shared record and answers document
 * counts by summing over them. Construction moves everything into the record and then compares the
 * segments with the generation they are meant to match.
 */
#include "engine/index/searcher.h"

#include "engine/storage/invariant.h"

namespace orvalin {

SegmentDeleteOpstamps segment_delete_opstamps(const std::vector<SegmentReader>& readers) {
  SegmentDeleteOpstamps segments;
  for (const auto& reader : readers) segments.insert_or_assign(reader.segment_id(), reader.delete_opstamp());
  return segments;
}

Searcher::Searcher(Index index, std::vector<SegmentReader> segment_readers, std::vector<DocStoreReader> store_readers,
                   TrackedObject<SearcherGeneration> generation)
    : inner_(std::make_shared<const Inner>(Inner{std::move(segment_readers), std::move(store_readers),
                                                 std::move(index), std::move(generation)})) {
  // Compares delete opstamps as well as ids: a segment read at opstamp 5 but recorded at 7 fails
  // even though the ids agree. The readers have been moved by now, so the check reads them from
  // `inner_`.
  if (segment_delete_opstamps(inner_->segment_readers) != inner_->generation->segments) {
    invariant_failed("Set of segments referenced by this Searcher and its SearcherGeneration must match");
  }
}

const SegmentReader& Searcher::segment_reader(std::uint32_t ordinal) const {
  if (ordinal >= inner_->segment_readers.size()) assertion_failed("ordinal < segment_readers.len()");
  return inner_->segment_readers[ordinal];
}

std::uint64_t Searcher::num_docs() const {
  std::uint64_t total = 0;
  for (const auto& reader : inner_->segment_readers) total += reader.num_docs();
  return total;
}

// Sums max_doc where num_docs sums the alive count: a segment of 10 documents with 3 deleted adds
// 10 here and 7 there.
std::uint64_t Searcher::total_num_docs() const {
  std::uint64_t total = 0;
  for (const auto& reader : inner_->segment_readers) total += reader.max_doc();
  return total;
}

}  // namespace orvalin
