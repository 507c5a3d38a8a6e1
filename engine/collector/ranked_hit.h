#pragma once
// RankedHit: one candidate hit of a search, addressed by its segment's place in the searcher
// and its doc id inside the segment.
#include <cstdint>

#include "engine/postings/doc_id.h"

namespace orvalin {

struct RankedHit {
  float score = 0.0f;
  std::uint32_t segment_ord = 0;
  DocId doc_id = 0;

  bool operator==(const RankedHit&) const = default;
};

// Hit order: the higher score first; when the scores are equal or either is NaN, the lower
// segment ordinal, then the lower doc id. A NaN never decides by itself, so this is not a strict
// weak order: sort and select with tolvaran::stable_order and tolvaran::select_first only.
inline bool ranked_hit_precedes(const RankedHit& a, const RankedHit& b) {
  if (a.score > b.score) return true;
  if (b.score > a.score) return false;
  if (a.segment_ord != b.segment_ord) return a.segment_ord < b.segment_ord;
  return a.doc_id < b.doc_id;
}

}  // namespace orvalin
