// Intersections of hand-made scorers, their size estimate, and the planner's small helpers.
#include <gtest/gtest.h>

#include <set>

#include "engine/query/all_scorer.h"
#include "engine/query/empty_scorer.h"
#include "engine/query/intersection.h"
#include "engine/query/scorer_helpers.h"
#include "tests/engine/query/combine_support.h"

namespace orvalin {
namespace {

using testing::boxes_of;
using testing::CountingScorer;
using testing::drain_docs;

TEST(Intersection, YieldsTheDocsThatEveryScorerHolds) {
  struct Case {
    std::vector<std::vector<DocId>> lists;
    std::vector<DocId> expected;
  };
  // In the second case 6 is in two lists and 8 in another two, but just 0 and 12 are in all three.
  // The later cases cover lists without a common doc, an empty list beside a full one, and single
  // lists.
  const std::vector<Case> cases = {
      {{{1, 3, 5, 7, 9}, {3, 4, 5, 9, 10}}, {3, 5, 9}},
      {{{0, 2, 4, 6, 8, 10, 12}, {0, 3, 6, 9, 12}, {0, 4, 8, 12}}, {0, 12}},
      {{{5}, {1, 2, 3, 4, 5}, {5, 6}, {0, 5}}, {5}},
      {{{1, 2, 3}, {4, 5, 6}}, {}},
      {{{2, 4}, {}}, {}},
      {{{1, 2, 3}}, {1, 2, 3}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    ScorerBox scorer = intersect_doc_sets(boxes_of(c.lists), 100);
    EXPECT_EQ(drain_docs(*scorer), c.expected) << ::testing::PrintToString(c.lists);
    // Advancing an ended intersection must leave it at the end, also where it never had a doc.
    EXPECT_EQ(scorer->advance(), TERMINATED);
    EXPECT_EQ(scorer->doc(), TERMINATED);
  }
}

TEST(Intersection, SharingNoDocGivesAnEmptyScorerAtOnce) {
  // Doc 4 is in two of the three lists, so agreement between the first two must not be enough.
  ScorerBox scorer = intersect_doc_sets(boxes_of({{1, 4}, {2, 4}, {3, 5}}), 10);
  // kind_cast gives null for another kind, so this shows that the intersection was replaced by an
  // EmptyScorer while being built.
  EXPECT_NE(kind_cast<EmptyScorer>(*scorer), nullptr);
  ScorerBox single = intersect_doc_sets(boxes_of({{7}}), 10);
  // A single scorer is handed back as it is, with no intersection around it.
  EXPECT_NE(kind_cast<CountingScorer>(*single), nullptr);
}

TEST(Intersection, OrdersByCostKeepingTiesInTheirOrder) {
  // Costs 5, 5 and 1: the order must be (1, first 5, second 5). The score adds left and right
  // first, then the others, so the order shows in float rounding: (1e8 + 1) + -1e8 is 0, while
  // (1e8 + -1e8) + 1 is 1.
  std::vector<ScorerBox> scorers;
  scorers.push_back(std::make_unique<CountingScorer>(std::vector<std::pair<DocId, Score>>{{4, 1.0f}}));
  static_cast<CountingScorer&>(*scorers.back()).with_cost(5);
  scorers.push_back(std::make_unique<CountingScorer>(std::vector<std::pair<DocId, Score>>{{4, -1e8f}}));
  static_cast<CountingScorer&>(*scorers.back()).with_cost(5);
  scorers.push_back(std::make_unique<CountingScorer>(std::vector<std::pair<DocId, Score>>{{4, 1e8f}}));
  static_cast<CountingScorer&>(*scorers.back()).with_cost(1);
  ScorerBox scorer = intersect_doc_sets(std::move(scorers), 10);
  ASSERT_EQ(scorer->doc(), 4u);
  // The whole costs what its cheapest child costs, 1, not the sum of 11.
  EXPECT_EQ(scorer->cost(), 1u);
  // Floats near 1e8 lie 8 apart, so 1e8 + 1 rounds back to 1e8 and adding -1e8 leaves 0. Swapping
  // the two children of cost 5 would give 1.
  EXPECT_EQ(scorer->score(), 0.0f);
}

TEST(Intersection, SeeksAndAnswersMembership) {
  // The docs common to all three lists are 4, 8, 10 and 30.
  ScorerBox scorer = intersect_doc_sets(boxes_of({{2, 4, 6, 8, 10, 30}, {1, 4, 8, 9, 10, 30}, {4, 8, 10, 20, 30}}), 50);
  EXPECT_EQ(scorer->doc(), 4u);
  EXPECT_EQ(scorer->seek(4), 4u);
  EXPECT_EQ(scorer->seek(5), 8u);
  EXPECT_EQ(scorer->seek_exact(10), (SeekExactResult{false, 10}));
  const SeekExactResult missed = scorer->seek_exact(20);
  EXPECT_TRUE(missed.missed);
  // Doc 20 is in the third list alone. After a miss the returned doc is just known to lie beyond
  // the target; the test does not demand that all children hold it.
  EXPECT_GT(missed.doc, 20u);
  // A plain seek to that doc brings the children together again, on 30.
  EXPECT_EQ(scorer->seek(missed.doc), 30u);
  EXPECT_EQ(scorer->seek_exact(TERMINATED), (SeekExactResult{true, TERMINATED}));
  // Asking for TERMINATED is a miss that leaves the scorer on 30.
  EXPECT_EQ(scorer->doc(), 30u);
  EXPECT_EQ(scorer->seek(31), TERMINATED);
}

TEST(Intersection, ScoresLeftPlusRightThenTheOthers) {
  std::vector<ScorerBox> scorers;
  scorers.push_back(std::make_unique<CountingScorer>(std::vector<std::pair<DocId, Score>>{{1, 0.5f}, {3, 1.0f}}));
  scorers.push_back(std::make_unique<CountingScorer>(std::vector<std::pair<DocId, Score>>{{3, 2.0f}, {5, 1.0f}}));
  scorers.push_back(std::make_unique<CountingScorer>(std::vector<std::pair<DocId, Score>>{{2, 1.0f}, {3, 4.0f}, {9, 1.0f}}));
  ScorerBox scorer = intersect_doc_sets(std::move(scorers), 10);
  // Doc 3 is the one shared doc and sums 1 + 2 + 4; the scores of docs that some child lacks
  // appear nowhere.
  EXPECT_EQ(testing::drain_scored(*scorer), (std::vector<std::pair<DocId, Score>>{{3, 7.0f}}));
}

TEST(Intersection, CountsAndFillsBuffersThroughAdvance) {
  std::vector<DocId> evens, thirds, expected;
  for (DocId d = 0; d < 600; d += 2) evens.push_back(d);
  for (DocId d = 0; d < 600; d += 3) thirds.push_back(d);
  for (DocId d = 0; d < 600; d += 6) expected.push_back(d);
  ScorerBox counted = intersect_doc_sets(boxes_of({evens, thirds}), 600);
  // Multiples of both 2 and 3 are multiples of 6, of which there are 100 below 600.
  EXPECT_EQ(counted->count_including_deleted(), expected.size());
  // A second intersection is built so that the fill starts at the first doc, wherever counting
  // left the other.
  ScorerBox filled = intersect_doc_sets(boxes_of({evens, thirds}), 600);
  DocBuffer buffer;
  ASSERT_EQ(filled->fill_buffer(buffer), 64u);
  EXPECT_EQ(std::vector<DocId>(buffer.begin(), buffer.end()), std::vector<DocId>(expected.begin(), expected.begin() + 64));
  // After 64 docs the scorer stands on the next one, 64 * 6 = 384.
  EXPECT_EQ(filled->doc(), expected[64]);
}

TEST(Intersection, SizeEstimate) {
  struct Case {
    std::uint32_t left;
    std::vector<std::uint32_t> others;
    std::uint32_t num_docs;
    std::uint32_t expected;
  };
  // Independent lists would share 100 * 50 / 1000 = 5 docs, and the estimate is slightly higher at
  // 6. A further list of 10 docs brings it to 0, so 0 does not prove that nothing is shared. A
  // list as long as the segment takes nothing away, and num_docs 0 gives 0.
  for (const Case& c : {Case{100, {50}, 1000, 6}, Case{100, {50, 10}, 1000, 0}, Case{10, {1000}, 1000, 10},
                        Case{1000, {1000, 1000, 1000}, 1000, 1000}, Case{500, {500}, 0, 0}, Case{3, {0}, 10, 0}}) {
    EXPECT_EQ(intersection_size_estimate(c.left, c.others, c.num_docs), c.expected) << c.left << " of " << c.num_docs;
  }
  std::vector<DocId> hundred, fifty;
  for (DocId d = 0; d < 100; ++d) hundred.push_back(d);
  for (DocId d = 0; d < 50; ++d) fifty.push_back(d);
  // These lists really share 50 docs: the hint looks at sizes alone and not at the docs.
  EXPECT_EQ(intersect_doc_sets(boxes_of({hundred, fifty}), 1000)->size_hint(), 6u);
}

TEST(Intersection, ReportsTheFailureOfAChild) {
  std::vector<ScorerBox> scorers = boxes_of({{1, 2, 3}});
  auto damaged = CountingScorer::of({2, 3});
  damaged->ending_with(EngineError::data_corruption("doc beyond max_doc"));
  scorers.push_back(std::move(damaged));
  ScorerBox scorer = intersect_doc_sets(std::move(scorers), 10);
  // The damaged child still stands on a doc, so there is no failure to report until it runs out.
  EXPECT_EQ(scorer->failure(), nullptr);
  EXPECT_EQ(drain_docs(*scorer), (std::vector<DocId>{2, 3}));
  ASSERT_NE(scorer->failure(), nullptr);
  EXPECT_NE(scorer->failure()->message().find("doc beyond max_doc"), std::string::npos);

  // A scorer that ends on damaged data before any common doc is not an empty result.
  scorers = boxes_of({{1, 2, 3}});
  scorers.push_back(CountingScorer::of({}));
  static_cast<CountingScorer&>(*scorers.back()).ending_with(EngineError::data_corruption("doc beyond max_doc"));
  ScorerBox ended = intersect_doc_sets(std::move(scorers), 10);
  EXPECT_EQ(ended->doc(), TERMINATED);
  EXPECT_EQ(ended->advance(), TERMINATED);
  // Without the failure, this pair would qualify for a plain EmptyScorer as in the earlier test.
  // Such a swap would lose the error, and damaged data would look like an empty result.
  EXPECT_NE(ended->failure(), nullptr);
}

TEST(RequiredScorer, IntersectsOrStandsForTheWholeSegment) {
  // With no scorers given, the second argument decides: 0 yields no scorer at all, which differs
  // from a scorer without docs, and 1 yields an AllScorer.
  std::optional<ScorerBox> none = required_scorer({}, 0, 10, 10);
  EXPECT_FALSE(none.has_value());
  std::optional<ScorerBox> all = required_scorer({}, 1, 3, 3);
  ASSERT_TRUE(all.has_value());
  ASSERT_NE(kind_cast<AllScorer>(**all), nullptr);
  EXPECT_EQ(drain_docs(**all), (std::vector<DocId>{0, 1, 2}));
  // Given scorers take precedence: the 2 passed here does not widen the result beyond the docs
  // that both lists hold.
  std::optional<ScorerBox> both = required_scorer(boxes_of({{1, 2, 5}, {2, 5, 7}}), 2, 10, 10);
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(drain_docs(**both), (std::vector<DocId>{2, 5}));
}

TEST(ScorerHelpers, StripsAllAndEmptyScorersKeepingTheRestInOrder) {
  std::vector<ScorerBox> scorers;
  scorers.push_back(CountingScorer::of({1}));
  scorers.push_back(std::make_unique<AllScorer>(5));
  scorers.push_back(std::make_unique<EmptyScorer>());
  scorers.push_back(CountingScorer::of({2}));
  scorers.push_back(std::make_unique<AllScorer>(5));
  // Shrinks the vector in place and returns how many of each kind it took out, since a caller
  // could not tell afterwards.
  const StrippedScorers removed = strip_all_and_empty(scorers);
  EXPECT_EQ(removed.all, 2u);
  EXPECT_EQ(removed.empty, 1u);
  ASSERT_EQ(scorers.size(), 2u);
  EXPECT_EQ(scorers[0]->doc(), 1u);
  EXPECT_EQ(scorers[1]->doc(), 2u);
}

TEST(ScorerHelpers, SortsByDocStably) {
  using Entry = std::pair<DocId, char>;
  // The letters tell apart entries with equal docs: after sorting, b must still precede e at doc 2
  // and a must precede c at doc 5. TERMINATED compares as the largest doc, so exhausted entries go
  // last.
  std::vector<Entry> entries = {{5, 'a'}, {2, 'b'}, {5, 'c'}, {1, 'd'}, {2, 'e'}, {TERMINATED, 'f'}, {0, 'g'}};
  sort_term_scorers_by_doc(entries, [](const Entry& e) { return e.first; });
  EXPECT_EQ(entries, (std::vector<Entry>{{0, 'g'}, {1, 'd'}, {2, 'b'}, {2, 'e'}, {5, 'a'}, {5, 'c'}, {TERMINATED, 'f'}}));
}

}  // namespace
}  // namespace orvalin
