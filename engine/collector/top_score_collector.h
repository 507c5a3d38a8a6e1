#pragma once
// Top-N collection of one segment: the weight's pruning loop offers each matching doc to a
// SegmentHitBuffer and gets back the threshold that lets it skip what cannot make the list.
// The result is the segment's best hits, at most N, in no particular order; merging the
// segments' lists and the final order are the caller's.
#include <cstdint>
#include <vector>

#include "engine/collector/ranked_hit.h"
#include "engine/collector/segment_hit_buffer.h"
#include "engine/index/segment_reader.h"
#include "engine/query/weight.h"
#include "engine/storage/engine_error.h"

namespace orvalin {

// In a segment with deletions the threshold starts at kLowestScore, so a deleted doc, a score
// of kLowestScore and a NaN score are never collected; without deletions such scores are
// collected until the first cut. A failure of the weight's loop is returned unchanged.
EngineResult<std::vector<RankedHit>> top_n_collect_segment(std::uint32_t top_n, const Weight& weight,
                                                           std::uint32_t segment_ord, const SegmentReader& reader);

}  // namespace orvalin
