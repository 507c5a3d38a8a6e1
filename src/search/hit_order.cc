/*
 * Keeps the best hits by collecting up to twice the limit and then selecting, which spares a full
 * sort on each push. Push every hit first, then call finish_top_hits once, as it moves the list
 * out of the buffer.
 */
#include "src/search/hit_order.h"

#include <utility>

#include "base/algorithm/select_first.h"
#include "base/algorithm/stable_order.h"

namespace tolvaran {

TopHitBuffer::TopHitBuffer(std::size_t wanted) : limit(wanted < 1 ? 1 : wanted) { hits.reserve(2 * limit); }

float select_top_hits(TopHitBuffer& buffer) {
  select_first(buffer.hits, buffer.limit, orvalin::ranked_hit_precedes);
  // The selection leaves the best dropped hit at index `limit`, so more than `limit` hits must be
  // present.
  const float cut_off = buffer.hits[buffer.limit].score;
  buffer.hits.resize(buffer.limit);
  return cut_off;
}

void sort_hits(std::vector<RankedHit>& hits) { stable_order(hits, orvalin::ranked_hit_precedes); }

void push_ranked_hit(TopHitBuffer& buffer, const RankedHit& hit) {
  // Negated so that a NaN score is dropped too, like a score equal to the threshold.
  if (buffer.has_threshold && !(hit.score > buffer.threshold)) return;
  if (buffer.hits.size() >= 2 * buffer.limit) {
    buffer.threshold = select_top_hits(buffer);
    buffer.has_threshold = true;
  }
  buffer.hits.push_back(hit);
}

std::vector<RankedHit> finish_top_hits(TopHitBuffer& buffer) {
  if (buffer.hits.size() > buffer.limit) select_top_hits(buffer);
  if (buffer.hits.size() >= 2) sort_hits(buffer.hits);
  return std::move(buffer.hits);
}

}  // namespace tolvaran
