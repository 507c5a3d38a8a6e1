/*
 * Decides whether two hit lists agree when their scores may differ by rounding. same_matches
 * compares position by position, while same_top_n compares scores by rank and looks the docs up
 * separately, because near-equal docs can swap ranks or fall on either side of the cut. Both judge
 * scores with scores_match and return at the first difference, described in the result.
 */
#include "tests/engine/differential/hit_comparison.h"

#include <algorithm>
#include <cmath>

namespace orvalin::testing {
namespace {

constexpr float kRelativeTolerance = 1e-5f;

std::string hit_text(const RefHit& hit) {
  return "(segment " + std::to_string(hit.segment) + ", doc " + std::to_string(hit.doc) + ", score " +
         ::testing::PrintToString(hit.score) + ")";
}

}  // namespace

bool scores_match(float actual, float expected) {
  // The tolerance grows with the expected score but has a floor of 1e-5: an expected 20 allows
  // 0.0002, an expected 0.5 allows 0.00001. A NaN on either side compares false and so counts as a
  // mismatch.
  return std::abs(actual - expected) <= kRelativeTolerance * std::max(1.0f, std::abs(expected));
}

::testing::AssertionResult same_matches(const std::vector<RefHit>& actual, const std::vector<RefHit>& expected) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << actual.size() << " matches, expected " << expected.size();
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i].segment != expected[i].segment || actual[i].doc != expected[i].doc ||
        !scores_match(actual[i].score, expected[i].score)) {
      return ::testing::AssertionFailure() << "match " << i << " is " << hit_text(actual[i]) << ", expected "
                                           << hit_text(expected[i]);
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult same_top_n(const std::vector<RefHit>& actual, const std::vector<RefHit>& expected,
                                      const std::map<std::pair<std::uint32_t, std::uint32_t>, float>& all_scores) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << actual.size() << " hits, expected " << expected.size();
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (!scores_match(actual[i].score, expected[i].score)) {
      return ::testing::AssertionFailure() << "hit " << i << " is " << hit_text(actual[i]) << ", expected "
                                           << hit_text(expected[i]);
    }
    // The right score at a rank is not enough: this doc must itself have that score, or a wrong
    // doc could hide behind a correct value.
    const auto known = all_scores.find({actual[i].segment, actual[i].doc});
    if (known == all_scores.end() || !scores_match(actual[i].score, known->second)) {
      return ::testing::AssertionFailure() << "hit " << i << " " << hit_text(actual[i])
                                           << " is not a match with that score";
    }
  }
  // The sizes are equal by now, so both lists are empty; back() below needs a hit.
  if (expected.empty()) return ::testing::AssertionSuccess();
  const float last = expected.back().score;
  for (const RefHit& hit : expected) {
    // With a last score of 5, a hit at 5.00003 may have lost its place at the cut, but one at 5.2
    // must be present.
    if (scores_match(hit.score, last)) continue;  // may trade places with its near-equals
    const bool kept = std::any_of(actual.begin(), actual.end(), [&](const RefHit& a) {
      return a.segment == hit.segment && a.doc == hit.doc;
    });
    if (!kept) return ::testing::AssertionFailure() << "missing " << hit_text(hit);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace orvalin::testing
