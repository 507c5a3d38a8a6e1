#pragma once
// SegmentHitBuffer: the best hits of one segment while its documents are offered, kept in a
// buffer of twice the number wanted. When the buffer fills, a selection cuts it back to the best
// N and the best hit cut off becomes the threshold, the score that later documents must beat;
// the weight uses it to skip blocks of postings that cannot beat it.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "engine/index/alive_bitset.h"
#include "engine/postings/doc_id.h"

namespace orvalin {

// The lowest finite float: the threshold that every finite score above it beats.
inline constexpr float kLowestScore = std::numeric_limits<float>::lowest();

struct ScoredDoc {
  float score = 0.0f;
  DocId doc_id = 0;

  bool operator==(const ScoredDoc&) const = default;
};

// Order inside one segment: the higher score first; on equal scores, or when either is NaN, the
// lower doc id.
inline bool scored_doc_precedes(const ScoredDoc& a, const ScoredDoc& b) {
  if (a.score > b.score) return true;
  if (b.score > a.score) return false;
  return a.doc_id < b.doc_id;
}

class SegmentHitBuffer {
 public:
  // Room for 2 × max(top_n, 1) hits, allocated once; the buffer never grows.
  explicit SegmentHitBuffer(std::uint32_t top_n);

  std::uint32_t top_n() const { return top_n_; }
  std::size_t capacity() const { return capacity_; }
  std::span<const ScoredDoc> hits() const { return hits_; }
  std::optional<float> threshold() const { return threshold_; }
  void set_threshold(float threshold) { threshold_ = threshold; }

  // Keeps the top_n best hits (in no particular order) and gives the score of the best one cut
  // off. Only called with more than top_n hits in the buffer.
  float cut();

  // Offers a hit: dropped unless its score is strictly above the threshold (a NaN never is);
  // a full buffer is cut first, the cut's score becoming the threshold. Gives the threshold, or
  // kLowestScore while none is set.
  float push(DocId doc, float score);

 private:
  std::vector<ScoredDoc> hits_;
  std::size_t capacity_;
  std::optional<float> threshold_;
  std::uint32_t top_n_;
};

// The collecting callbacks: for a segment without deletions, and for one with an alive bitset,
// where a deleted doc is never offered and gets back the last threshold handed out.
inline float push_top_n_hit(SegmentHitBuffer& buffer, DocId doc, float score) { return buffer.push(doc, score); }
float push_top_n_hit_alive(const AliveBitSet& alive, float& last_threshold, SegmentHitBuffer& buffer, DocId doc,
                           float score);

}  // namespace orvalin
