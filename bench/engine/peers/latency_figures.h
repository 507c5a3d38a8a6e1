#pragma once
// Figures of one timed pass: mean, median and 99th percentile of the per-query times, and how
// far two engines' result lists agree.
#include <cstdint>
#include <vector>

namespace tolvaran::bench {

struct LatencyFigures {
  double mean_ms = 0;
  double median_ms = 0;
  double p99_ms = 0;
};

// Nearest-rank percentiles over the times in nanoseconds; all zero for no times.
LatencyFigures latency_figures(std::vector<std::uint64_t> nanoseconds);

// The share of ids the two lists have in common, over the longer list; 1 when both are empty.
double overlap(const std::vector<std::uint32_t>& ours, const std::vector<std::uint32_t>& theirs);

// The mean overlap of lists paired by position.
double mean_overlap(const std::vector<std::vector<std::uint32_t>>& ours,
                    const std::vector<std::vector<std::uint32_t>>& theirs);

}  // namespace tolvaran::bench
