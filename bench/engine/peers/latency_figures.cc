/*
 * Sorts a pass's query times to read percentiles by rank, and measures agreement between result
 * lists by counting shared ids. mean_overlap averages overlap over the pairs, so two empty lists
 * add a full 1 to the sum.
 */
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
    // For 10 times, share 0.5 gives place 5 and share 0.99 rounds 9.9 up to place 10, at indexes 4
    // and 9.
    const auto place = static_cast<std::size_t>(std::ceil(share * n));
    return static_cast<double>(nanoseconds[std::max<std::size_t>(place, 1) - 1]) / 1e6;
  };
  const double total = std::accumulate(nanoseconds.begin(), nanoseconds.end(), 0.0,
                                       [](double sum, std::uint64_t t) { return sum + static_cast<double>(t); });
  return {total / n / 1e6, rank(0.5), rank(0.99)};
}

double overlap(const std::vector<ScoredId>& ours, const std::vector<ScoredId>& theirs, std::size_t k,
               bool with_ties) {
  const std::size_t ours_k = std::min(k, ours.size());
  const std::size_t theirs_k = std::min(k, theirs.size());
  const std::size_t longer = std::max(ours_k, theirs_k);
  if (longer == 0) return 1.0;
  const auto shared = [&](std::uint32_t id) {
    for (std::size_t i = 0; i < ours.size(); ++i) {
      // The scan relies on best-first order to stop at the first hit outside. With k 2 and scores
      // 9, 7, 7, 5, the third hit still counts and the fourth ends it. A list shorter than k has
      // no k-th score to tie with.
      const bool inside = i < ours_k || (with_ties && ours_k == k && ours[i].score == ours[k - 1].score);
      if (!inside) break;
      if (ours[i].id == id) return true;
    }
    return false;
  };
  std::size_t common = 0;
  for (std::size_t i = 0; i < theirs_k; ++i) common += shared(theirs[i].id) ? 1 : 0;
  return static_cast<double>(common) / static_cast<double>(longer);
}

double mean_overlap(const std::vector<std::vector<ScoredId>>& ours, const std::vector<std::vector<ScoredId>>& theirs,
                    std::size_t k, bool with_ties) {
  // Lists without a partner are left out of the mean.
  const std::size_t n = std::min(ours.size(), theirs.size());
  if (n == 0) return 0.0;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += overlap(ours[i], theirs[i], k, with_ties);
  return sum / static_cast<double>(n);
}

}  // namespace tolvaran::bench
