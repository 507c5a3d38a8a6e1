/*
 * Estimates a union's size from the share of docs that every set misses.
 */
#include "engine/query/union/buffered_union.h"

namespace orvalin {

std::uint32_t union_size_estimate(const std::vector<std::uint32_t>& sizes, std::uint32_t num_docs) {
  double missing = 1.0;  // the share of docs that no set holds
  // Two sets of 50 among 100 docs leave 0.6 × 0.6 = 0.36 missing, an estimate of 64.
  for (const std::uint32_t size : sizes) missing *= 1.0 + (-0.8) * (static_cast<double>(size) / num_docs);
  const double estimate = std::round((1.0 - missing) * num_docs);
  const double bounded = std::isnan(estimate) ? num_docs : std::min(estimate, static_cast<double>(num_docs));
  return static_cast<std::uint32_t>(std::clamp(bounded, 0.0, 4294967295.0));
}

}  // namespace orvalin
