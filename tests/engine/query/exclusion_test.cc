// Exclusions of hand-made scorers in the single and list forms.
#include <gtest/gtest.h>

#include "engine/query/exclusion_scorer.h"
#include "tests/engine/query/combine_support.h"

namespace orvalin {
namespace {

using testing::boxes_of;
using testing::CountingScorer;
using testing::drain_docs;

// The underlying docs without the excluded ones, through either form.
ScorerBox excluded_in_form(bool list_form, const std::vector<DocId>& docs, const std::vector<std::vector<DocId>>& excluded) {
  // Here each excluded list stays a scorer of its own.
  if (list_form) return exclude_docs(CountingScorer::of(docs), boxes_of(excluded));
  std::vector<DocId> merged;
  for (const auto& list : excluded) merged.insert(merged.end(), list.begin(), list.end());
  // The single form needs one scorer, and CountingScorer expects ascending docs, so the lists are
  // merged and doubles dropped: {1, 4} and {2, 6} become {1, 2, 4, 6}.
  std::sort(merged.begin(), merged.end());
  merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
  return exclude_docs(CountingScorer::of(docs), ScorerBox(CountingScorer::of(merged)));
}

TEST(Exclusion, DropsTheExcludedDocsInBothForms) {
  struct Case {
    std::vector<DocId> docs;
    std::vector<std::vector<DocId>> excluded;
    std::vector<DocId> expected;
  };
  const std::vector<Case> cases = {
      {{1, 2, 3}, {{2}}, {1, 3}},
      {{1, 2, 3, 4, 5, 6}, {{1, 4}, {2, 6}}, {3, 5}},
      {{1, 2, 3}, {{1, 2, 3}}, {}},
      {{1, 2, 3}, {{0, 9}}, {1, 2, 3}},
      {{0, 5, 10}, {{}}, {0, 5, 10}},
      {{}, {{1}}, {}},
  };
  for (const bool list_form : {false, true}) {
    for (const Case& c : cases) {
      ScorerBox scorer = excluded_in_form(list_form, c.docs, c.excluded);
      // Checked before draining: a new exclusion must already stand on its first remaining doc,
      // which for {1, 2, 3} without {1, 2, 3} is TERMINATED.
      EXPECT_EQ(scorer->doc(), c.expected.empty() ? TERMINATED : c.expected.front());
      EXPECT_EQ(drain_docs(*scorer), c.expected) << (list_form ? "list " : "single ") << ::testing::PrintToString(c.excluded);
    }
  }
}

TEST(Exclusion, SeeksSkippingExcludedDocs) {
  for (const bool list_form : {false, true}) {
    // Docs 1, 3 and 9 remain.
    ScorerBox scorer = excluded_in_form(list_form, {1, 2, 3, 7, 8, 9}, {{2, 7}, {8}});
    // Doc 2 is among the underlying docs but excluded, so it counts as missed and the scorer moves
    // on to 3.
    EXPECT_EQ(scorer->seek_exact(2), (SeekExactResult{true, 3}));
    EXPECT_EQ(scorer->seek_exact(3), (SeekExactResult{false, 3}));
    // Lands on 7, which the first list excludes, then on 8, which the second excludes, so the
    // skipping must repeat until neither list holds the doc.
    EXPECT_EQ(scorer->seek(4), 9u);
    EXPECT_EQ(scorer->seek_exact(TERMINATED), (SeekExactResult{true, TERMINATED}));
    // The seek_exact to TERMINATED reported a miss without moving the scorer off 9.
    EXPECT_EQ(scorer->doc(), 9u);
    EXPECT_EQ(scorer->seek(10), TERMINATED);
  }
}

TEST(Exclusion, AnEmptyListBehavesLikeTheUnderlyingScorer) {
  std::vector<std::pair<DocId, Score>> docs = {{2, 0.5f}, {4, 1.5f}, {9, 2.5f}};
  auto scorer = exclude_docs(ScorerBox(std::make_unique<CountingScorer>(docs)), std::vector<ScorerBox>{});
  // With nothing excluded, size, cost and scores are those of the underlying scorer.
  EXPECT_EQ(scorer->size_hint(), 3u);
  EXPECT_EQ(scorer->cost(), 3u);
  EXPECT_EQ(testing::drain_scored(*scorer), docs);
}

TEST(Exclusion, ReportsAFailureOfTheExcludedSide) {
  auto damaged = CountingScorer::of({1});
  damaged->ending_with(EngineError::data_corruption("cut postings"));
  auto scorer = exclude_docs(ScorerBox(CountingScorer::of({1, 2})), ScorerBox(std::move(damaged)));
  // The excluded side ends after doc 1, so doc 2 passes. Had the damaged list been longer, 2 might
  // have been excluded, which is why the failure has to reach the caller.
  EXPECT_EQ(drain_docs(*scorer), (std::vector<DocId>{2}));
  ASSERT_NE(scorer->failure(), nullptr);
}

}  // namespace
}  // namespace orvalin
