#pragma once
// The order of one module's hits and the bounded buffer that keeps its best N while the
// segments' hit lists are merged.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/collector/ranked_hit.h"

namespace tolvaran {

// Hits and their order are the engine's: higher score first, then lower segment, then lower
// document; a NaN score falls through to the address.
using orvalin::RankedHit;
// Holds at most 2 x limit hits; when full it cuts back to the best `limit` and from then on
// drops every hit whose score is not above the best hit that was cut off.
struct TopHitBuffer {
  explicit TopHitBuffer(std::size_t limit);

  std::size_t limit;  // at least 1
  std::vector<RankedHit> hits;
  bool has_threshold = false;
  float threshold = 0.0f;
};

// `buffer.hits` holds more than `limit` hits: keeps the best `limit` (in no particular order)
// and returns the score of the best hit cut off. A selection, not a sort.
float select_top_hits(TopHitBuffer& buffer);
// Sorts into hit order.
void sort_hits(std::vector<RankedHit>& hits);
void push_ranked_hit(TopHitBuffer& buffer, const RankedHit& hit);
// At most `limit` hits, best first.
std::vector<RankedHit> finish_top_hits(TopHitBuffer& buffer);

}  // namespace tolvaran
