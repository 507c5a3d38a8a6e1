/*
 * Collects hits into a buffer of fixed capacity and, when a hit arrives at a full one, cuts it to
 * the best top_n and takes a new threshold from the cut.
 */
#include "engine/collector/segment_hit_buffer.h"

#include <algorithm>

#include "base/algorithm/select_first.h"
#include "engine/storage/invariant.h"

namespace orvalin {

// A top_n of 10 gives room for 20 and 0 gives room for 2, so a full buffer holds more than top_n
// hits, as cut requires.
SegmentHitBuffer::SegmentHitBuffer(std::uint32_t top_n)
    : capacity_(2 * static_cast<std::size_t>(std::max<std::uint32_t>(top_n, 1))), top_n_(top_n) {
  hits_.reserve(capacity_);
}

float SegmentHitBuffer::cut() {
  if (hits_.size() <= top_n_) assertion_failed("hits.len() > top_n");
  tolvaran::select_first(hits_, top_n_, scored_doc_precedes);
  const float cut_off = hits_[top_n_].score;
  hits_.resize(top_n_);
  return cut_off;
}

float SegmentHitBuffer::push(DocId doc, float score) {
  if (threshold_ && !(score > *threshold_)) return *threshold_;
  // The hit was tested against the earlier threshold, so it is stored even if it falls below the
  // new one.
  if (hits_.size() == capacity_) threshold_ = cut();
  if (hits_.size() >= capacity_) assertion_failed("hits.len() < capacity");
  hits_.push_back(ScoredDoc{score, doc});
  return threshold_.value_or(kLowestScore);
}

float push_top_n_hit_alive(const AliveBitSet& alive, float& last_threshold, SegmentHitBuffer& buffer, DocId doc,
                           float score) {
  if (!alive.is_alive(doc)) return last_threshold;
  last_threshold = buffer.push(doc, score);
  return last_threshold;
}

}  // namespace orvalin
