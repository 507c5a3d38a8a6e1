#pragma once
// Comparing hit lists whose scores are sums of the same terms added in different orders, so
// they may differ in their last bits: a score matches within a few parts in a million, and
// docs whose scores are that close may trade places.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "tests/engine/differential/bm25_reference.h"

namespace orvalin::testing {

bool scores_match(float actual, float expected);

// The same docs in the same order, each score matching.
::testing::AssertionResult same_matches(const std::vector<RefHit>& actual, const std::vector<RefHit>& expected);

// Two best-first lists of the same length whose scores match rank by rank; every hit of
// `actual` has a matching score in `all_scores` (segment and doc to score), and every hit of
// `expected` that beats the last expected score by more than the tolerance is in `actual`.
::testing::AssertionResult same_top_n(const std::vector<RefHit>& actual, const std::vector<RefHit>& expected,
                                      const std::map<std::pair<std::uint32_t, std::uint32_t>, float>& all_scores);

}  // namespace orvalin::testing
