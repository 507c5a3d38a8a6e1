// The merge of a module's per-segment hit lists into its best N.
#include "src/search/hit_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tolvaran::testing {
namespace {

using Hits = std::vector<RankedHit>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// (segment, doc) addresses of the hits, in order.
std::vector<std::pair<std::uint32_t, std::uint32_t>> addresses(const Hits& hits) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (const RankedHit& hit : hits) out.emplace_back(hit.segment_ord, hit.doc_id);
  return out;
}

Hits merge(std::size_t limit, const Hits& offered) {
  TopHitBuffer buffer(limit);
  for (const RankedHit& hit : offered) push_ranked_hit(buffer, hit);
  return finish_top_hits(buffer);
}

TEST(HitOrder, MergesAsTheCutsAndThresholdSay) {
  struct Case {
    const char* label;
    std::size_t limit;
    Hits offered;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> kept;
  };
  const std::vector<Case> cases = {
      {"tie at the top goes to the lower segment", 1, {{2.0f, 0, 0}, {5.0f, 1, 0}, {5.0f, 2, 0}}, {{1, 0}}},
      {"equal scores by segment then document", 5, {{1.0f, 1, 0}, {1.0f, 0, 7}, {1.0f, 0, 3}}, {{0, 3}, {0, 7}, {1, 0}}},
      {"fewer hits than N come back sorted", 10, {{1.0f, 0, 1}, {3.0f, 0, 2}, {2.0f, 1, 0}}, {{0, 2}, {1, 0}, {0, 1}}},
      {"a single hit", 3, {{4.0f, 2, 9}}, {{2, 9}}},
      {"exactly 2N: the final cut keeps the N best", 2, {{1.0f, 0, 0}, {4.0f, 0, 1}, {3.0f, 0, 2}, {2.0f, 0, 3}},
       {{0, 1}, {0, 2}}},
      // After the first cut (threshold 2.0) a hit scoring 2.0 is dropped even though its
      // address would rank it before the kept hit of that score.
      {"a hit equal to the threshold is dropped", 1, {{2.0f, 1, 0}, {3.0f, 1, 1}, {1.0f, 1, 2}, {2.0f, 0, 0}}, {{1, 1}}},
      {"NaN enters before any cut", 2, {{kNaN, 0, 0}, {1.0f, 0, 1}}, {{0, 0}, {0, 1}}},
      {"NaN is dropped once a threshold is set", 1, {{1.0f, 0, 0}, {2.0f, 0, 1}, {3.0f, 0, 2}, {kNaN, 0, 3}}, {{0, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(addresses(merge(c.limit, c.offered)), c.kept) << c.label;
}

TEST(HitOrder, ManyHitsKeepTheBestInOrderAndNaNsNeverBreakTheBuffer) {
  Hits offered;
  for (std::uint32_t i = 0; i < 1000; ++i) offered.push_back({static_cast<float>((i * 7919u) % 101), i % 3, i});
  const Hits kept = merge(250, offered);
  ASSERT_EQ(kept.size(), 250u);
  for (std::size_t i = 1; i < kept.size(); ++i) EXPECT_TRUE(orvalin::ranked_hit_precedes(kept[i - 1], kept[i])) << i;
  // The 250th best score of the whole list is the lowest kept.
  std::vector<float> scores;
  for (const RankedHit& hit : offered) scores.push_back(hit.score);
  std::sort(scores.rbegin(), scores.rend());
  EXPECT_EQ(kept.back().score, scores[249]);

  Hits with_nans;
  for (std::uint32_t i = 0; i < 500; ++i) with_nans.push_back({i % 3 == 0 ? kNaN : static_cast<float>(i % 17), 0, i});
  EXPECT_LE(merge(20, with_nans).size(), 20u);
}

}  // namespace
}  // namespace tolvaran::testing
