#pragma once
// Figures of one timed pass: mean, median and 99th percentile of the per-query times, and how
// far two engines' result lists agree.
#include <cstdint>
#include <vector>

#include "bench/engine/peers/search_arm.h"

namespace tolvaran::bench {

struct LatencyFigures {
  double mean_ms = 0;
  double median_ms = 0;
  double p99_ms = 0;
};

// Nearest-rank percentiles over the times in nanoseconds; all zero for no times.
LatencyFigures latency_figures(std::vector<std::uint64_t> nanoseconds);

// The share of ids that the first k of each list have in common, over the longer of the two;
// 1 when both are empty. With `with_ties`, one of their ids also counts as shared when our list
// gives it the same score as our k-th: documents that tie with it may fall on either side of
// the cut, so our list should hold more than k ids.
double overlap(const std::vector<ScoredId>& ours, const std::vector<ScoredId>& theirs, std::size_t k,
               bool with_ties = false);

// The mean overlap of lists paired by position.
double mean_overlap(const std::vector<std::vector<ScoredId>>& ours, const std::vector<std::vector<ScoredId>>& theirs,
                    std::size_t k, bool with_ties = false);

}  // namespace tolvaran::bench
