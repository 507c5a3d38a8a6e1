// The must-with-should scorer and the minimum-match scorer over hand-made scorers.
#include <gtest/gtest.h>

#include <map>

#include "engine/query/minimum_match_scorer.h"
#include "engine/query/must_with_should_scorer.h"
#include "tests/engine/query/combine_support.h"

namespace orvalin::testing {
namespace {

TEST(MustWithShould, AddsTheOptionalScoreWhereItMatches) {
  struct Case {
    Scored optional;
    Scored expected;
  };
  const Scored required = {{1, 1.0f}, {4, 2.0f}, {6, 3.0f}};
  // In the first case the optional docs 0, 2 and 7 fall before, between and after the required
  // ones, so no score changes. In the second, doc 4 gets 2.0 + 0.5 = 2.5 and doc 6 gets 3.0 + 0.25
  // = 3.25, while doc 5 is held by the optional side alone and must not be yielded.
  for (const Case& c : {Case{{{0, 5.0f}, {2, 5.0f}, {7, 5.0f}}, required},
                        Case{{{4, 0.5f}, {5, 8.0f}, {6, 0.25f}}, {{1, 1.0f}, {4, 2.5f}, {6, 3.25f}}},
                        Case{{}, required}}) {
    MustWithShouldScorer scorer(std::make_unique<CountingScorer>(required), std::make_unique<CountingScorer>(c.optional));
    EXPECT_EQ(drain_scored(scorer), c.expected);
  }
}

// The optional side is lazy: seeking moves the required scorer alone, and the first score() on a
// doc brings the optional one up to it. The sum is then kept for that doc, so a second score()
// must not move it again.
TEST(MustWithShould, MovesTheOptionalScorerOnlyForScoresAndOncePerDoc) {
  auto optional = CountingScorer::of({1, 3, 5, 8});
  // Bound before the box is moved into the scorer below, since the move counter can no longer be
  // reached through `optional` afterwards.
  const CountingScorer& watched = *optional;
  MustWithShouldScorer scorer(CountingScorer::of({2, 5, 9}, 2.0f), std::move(optional));
  EXPECT_EQ(scorer.seek(5), 5u);
  EXPECT_EQ(watched.moves(), 0u);
  // The required 2.0 plus 1.0 from the optional scorer, which also holds doc 5.
  EXPECT_EQ(scorer.score(), 3.0f);
  EXPECT_EQ(scorer.score(), 3.0f);
  EXPECT_EQ(watched.moves(), 1u);
  EXPECT_EQ(scorer.seek_exact(7), (SeekExactResult{true, 9}));
  // The scorer now stands on 9. The optional list ends at 8, so the kept sum of 3.0 must be
  // dropped and the bare required score returned.
  EXPECT_EQ(scorer.score(), 2.0f);
  EXPECT_EQ(scorer.advance(), TERMINATED);
  EXPECT_EQ(scorer.count_including_deleted(), 0u);
}

TEST(MinimumMatch, YieldsTheDocsThatEnoughChildrenHold) {
  struct Case {
    std::vector<std::vector<DocId>> lists;
    std::size_t minimum;
    std::vector<DocId> expected;
  };
  // In the second row doc 4 is in all four lists, while 2 and 5 are in two each and miss the
  // minimum of 3. In the third row doc 9 comes after the child {3} has ended, so the scorer has to
  // go on with the children that are left. The fourth row has enough children but no doc in
  // common.
  const std::vector<Case> cases = {
      {{{1, 2}, {2, 3}, {3}}, 2, {2, 3}},
      {{{1, 2, 3, 4}, {2, 4}, {4, 5}, {0, 4, 5}}, 3, {4}},
      {{{1, 9}, {2, 9}, {3}}, 2, {9}},
      {{{1}, {2}, {3}}, 2, {}},
      {{{1, 2}, {}, {}}, 2, {}},
      {{{1, 2}}, 2, {1, 2}},  // one scorer comes back as it is
  };
  for (const Case& c : cases) {
    // Building takes the child scorers over and draining uses them up, so each variant gets fresh
    // boxes made from the same lists.
    ScorerBox sum = build_minimum_match<ScoreSum>(boxes_of(c.lists), c.minimum);
    EXPECT_EQ(drain_docs(*sum), c.expected) << ::testing::PrintToString(c.lists) << " at least " << c.minimum;
    EXPECT_EQ(sum->advance(), TERMINATED);
    ScorerBox none = build_minimum_match<ScoreNone>(boxes_of(c.lists), c.minimum);
    EXPECT_EQ(drain_docs(*none), c.expected);
  }
  // With a single child the minimum of 2 is not applied: the child itself is returned, which the
  // cast to its concrete type shows.
  ScorerBox single = build_minimum_match<ScoreSum>(boxes_of({{4}}), 2);
  EXPECT_NE(kind_cast<CountingScorer>(*single), nullptr);
}

TEST(MinimumMatch, SumsOrCountsOneAndEstimatesByTheLargestChild) {
  // A factory rather than a shared list, because each build takes ownership of its children.
  auto scorers = [] {
    std::vector<ScorerBox> list;
    list.push_back(std::make_unique<CountingScorer>(Scored{{1, 0.5f}, {2, 1.0f}, {5, 1.0f}, {6, 1.0f}}));
    list.push_back(std::make_unique<CountingScorer>(Scored{{2, 2.0f}, {3, 1.0f}}));
    list.push_back(std::make_unique<CountingScorer>(Scored{{1, 4.0f}, {3, 8.0f}, {7, 1.0f}}));
    // Sets this child's cost far from the list lengths 4, 2 and 3. A cost of 40 with a size hint
    // of 4 then shows that each is the maximum over the children, taken separately.
    static_cast<CountingScorer&>(*list.back()).with_cost(40);
    return list;
  };
  ScorerBox sum = build_minimum_match<ScoreSum>(scorers(), 2);
  EXPECT_EQ(sum->size_hint(), 4u);
  EXPECT_EQ(sum->cost(), 40u);
  // Doc 1 sums to 0.5 + 4.0, doc 2 to 1.0 + 2.0 and doc 3 to 1.0 + 8.0. Docs 5, 6 and 7 have one
  // holder each and drop out.
  EXPECT_EQ(drain_scored(*sum), (Scored{{1, 4.5f}, {2, 3.0f}, {3, 9.0f}}));
  ScorerBox none = build_minimum_match<ScoreNone>(scorers(), 2);
  EXPECT_EQ(none->seek_exact(2), (SeekExactResult{false, 2}));
  EXPECT_EQ(none->score(), 1.0f);
  // Past doc 3 no doc has two holders, so the miss reports TERMINATED as the next possible doc.
  EXPECT_EQ(none->seek_exact(4), (SeekExactResult{true, TERMINATED}));
  EXPECT_EQ(none->size_hint(), 0u);  // every child is released
}

TEST(MinimumMatch, AgreesWithCountingEveryDoc) {
  testing::TestRandom random(7);
  for (int round = 0; round < 20; ++round) {
    const std::size_t children = 3 + random.below(4);
    // There are at least 3 children, so the argument to below() is at least 1 and the minimum
    // starts at 2.
    const std::size_t minimum = 2 + random.below(static_cast<std::uint32_t>(children - 2));
    std::vector<std::vector<DocId>> lists;
    // The brute-force answer: the number of lists that hold each doc. The map is ordered by doc,
    // so `expected` comes out ascending, as the scorer must yield it.
    std::map<DocId, std::size_t> holders;
    for (std::size_t i = 0; i < children; ++i) {
      lists.push_back(testing::random_docs(random, 300, 100 + 150 * static_cast<std::uint32_t>(i)));
      for (const DocId doc : lists.back()) ++holders[doc];
    }
    std::vector<DocId> expected;
    for (const auto& [doc, n] : holders) {
      if (n >= minimum) expected.push_back(doc);
    }
    ScorerBox scorer = build_minimum_match<ScoreSum>(boxes_of(lists), minimum);
    std::vector<DocId> seen;
    DocBuffer buffer;
    std::size_t n;
    // A full buffer does not tell whether more docs follow, so filling goes on until a short one,
    // which may be empty.
    do {
      n = scorer->fill_buffer(buffer);
      seen.insert(seen.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    } while (n == DOC_BUFFER_LEN);
    EXPECT_EQ(seen, expected) << "round " << round;
    // Seeking each held doc in turn lands on it exactly when it qualifies.
    ScorerBox probed = build_minimum_match<ScoreSum>(boxes_of(lists), minimum);
    // A seek to a doc that does not qualify can land well beyond it, leaving the next held docs
    // behind the scorer. A seek to those must keep its place, not go back, and so differ from the
    // target.
    for (const auto& [doc, n] : holders) {
      EXPECT_EQ(probed->seek(doc) == doc, n >= minimum) << doc;
      if (n >= minimum) {
        // Each holder adds 1 to the sum, so the score equals the number of holders.
        EXPECT_EQ(probed->score(), static_cast<Score>(n));
      }
    }
  }
}

TEST(MinimumMatch, ReportsTheFailureOfAReleasedChild) {
  std::vector<ScorerBox> scorers = boxes_of({{1, 2}, {2}});
  auto damaged = CountingScorer::of({1});
  // This child ends with an error right after doc 1. The other two still meet the minimum on doc
  // 2, so the walk finishes normally, and failure() has to keep the error although the child that
  // raised it is gone.
  damaged->ending_with(EngineError::data_corruption("cut postings"));
  scorers.push_back(std::move(damaged));
  ScorerBox scorer = build_minimum_match<ScoreSum>(std::move(scorers), 2);
  EXPECT_EQ(drain_docs(*scorer), (std::vector<DocId>{1, 2}));
  ASSERT_NE(scorer->failure(), nullptr);
}

}  // namespace
}  // namespace orvalin::testing
