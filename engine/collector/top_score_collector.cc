/*
 * Feeds one segment's hits from the weight's loop through a buffer that hands back the threshold,
 * then trims the surplus and stamps each hit with the segment ordinal.
 */
#include "engine/collector/top_score_collector.h"

namespace orvalin {

EngineResult<std::vector<RankedHit>> top_n_collect_segment(std::uint32_t top_n, const Weight& weight,
                                                           std::uint32_t segment_ord, const SegmentReader& reader) {
  SegmentHitBuffer buffer(top_n);
  EngineResult<void> looped;
  if (const std::optional<AliveBitSet>& alive = reader.alive_bitset()) {
    buffer.set_threshold(kLowestScore);
    // Kept outside the callback so that a deleted doc can return the threshold of the latest live
    // one.
    float last_threshold = kLowestScore;
    looped = weight.for_each_pruning(kLowestScore, reader, [&](DocId doc, Score score) {
      return push_top_n_hit_alive(*alive, last_threshold, buffer, doc, score);
    });
  } else {
    looped = weight.for_each_pruning(kLowestScore, reader,
                                     [&](DocId doc, Score score) { return push_top_n_hit(buffer, doc, score); });
  }
  if (!looped) return engine_failure(std::move(looped.error()));
  // The loop can end between cuts: with a top_n of 10, 14 hits are cut to 10, while 7 must skip
  // the cut, which fails without a surplus.
  if (buffer.hits().size() > buffer.top_n()) buffer.cut();

  std::vector<RankedHit> hits;
  hits.reserve(buffer.hits().size());
  for (const ScoredDoc& hit : buffer.hits()) hits.push_back(RankedHit{hit.score, segment_ord, hit.doc_id});
  return hits;
}

}  // namespace orvalin
