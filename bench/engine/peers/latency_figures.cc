#include "bench/engine/peers/latency_figures.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tolvaran::bench {

LatencyFigures latency_figures(std::vector<std::uint64_t> nanoseconds) {
  if (nanoseconds.empty()) return {};
  std::sort(nanoseconds.begin(), nanoseconds.end());
  const double n = static_cast<double>(nanoseconds.size());
  const auto rank = [&](double share) {
    const auto place = static_cast<std::size_t>(std::ceil(share * n));
    return static_cast<double>(nanoseconds[std::max<std::size_t>(place, 1) - 1]) / 1e6;
  };
  const double total = std::accumulate(nanoseconds.begin(), nanoseconds.end(), 0.0,
                                       [](double sum, std::uint64_t t) { return sum + static_cast<double>(t); });
  return {total / n / 1e6, rank(0.5), rank(0.99)};
}

double overlap(const std::vector<std::uint32_t>& ours, const std::vector<std::uint32_t>& theirs) {
  const std::size_t longer = std::max(ours.size(), theirs.size());
  if (longer == 0) return 1.0;
  std::size_t common = 0;
  for (const std::uint32_t id : ours) common += std::find(theirs.begin(), theirs.end(), id) != theirs.end() ? 1 : 0;
  return static_cast<double>(common) / static_cast<double>(longer);
}

double mean_overlap(const std::vector<std::vector<std::uint32_t>>& ours,
                    const std::vector<std::vector<std::uint32_t>>& theirs) {
  const std::size_t n = std::min(ours.size(), theirs.size());
  if (n == 0) return 0.0;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += overlap(ours[i], theirs[i]);
  return sum / static_cast<double>(n);
}

}  // namespace tolvaran::bench
