// The buffered union over hand-made scorers: windows, seeks, buffers, counts and estimates, and a
// comparison with a plain merge of the children.
#include <gtest/gtest.h>

#include <map>

#include "engine/query/union/buffered_union.h"
#include "tests/engine/query/combine_support.h"

namespace orvalin::testing {
namespace {

// Each listed doc scores 1 per child, so a ScoreSum union scores a doc by the number of lists that
// hold it. The default num_docs is no bound on the docs: cases below use docs far above 10000.
template <class Mode>
std::unique_ptr<BufferedUnion<ScorerBox, Mode>> union_of(const std::vector<std::vector<DocId>>& lists,
                                                         std::uint32_t num_docs = 10000) {
  return build_union<Mode>(boxes_of(lists), kZero, num_docs);
}

// Half-open: range_docs(1, 100, 2) gives 1, 3, up to 99, and from >= to gives an empty list. A
// step of 0 would never reach `to`.
std::vector<DocId> range_docs(DocId from, DocId to, DocId step = 1) {
  std::vector<DocId> docs;
  for (DocId d = from; d < to; d += step) docs.push_back(d);
  return docs;
}

// Covers children without docs as well as a union without children. The calls run one after
// another on the same scorer, so each also shows that the one before left it at the end.
TEST(BufferedUnion, ExhaustedChildrenGiveAnExhaustedUnion) {
  auto scorer = union_of<ScoreSum>({{}, {}});
  EXPECT_EQ(scorer->doc(), TERMINATED);
  DocBuffer buffer;
  EXPECT_EQ(scorer->fill_buffer(buffer), 0u);
  EXPECT_EQ(scorer->count_including_deleted(), 0u);
  EXPECT_EQ(scorer->advance(), TERMINATED);
  EXPECT_EQ(union_of<ScoreNone>({})->doc(), TERMINATED);
}

TEST(BufferedUnion, YieldsEveryDocOnceAcrossWindows) {
  struct Case {
    std::vector<std::vector<DocId>> lists;
    std::vector<DocId> expected;
  };
  // A window spans 4096 docs, so 4095 still fits beside 0 while 4096 needs a refill. The first
  // case repeats doc 5 in two lists and puts the lowest doc in the last list; the final case sits
  // right below TERMINATED, where a real doc must not be taken for the end.
  const std::vector<Case> cases = {
      {{{1, 5}, {5, 7}, {0}}, {0, 1, 5, 7}},
      {{{0, 4095}}, {0, 4095}},                              // one window
      {{{0, 4096}}, {0, 4096}},                              // a second one
      {{{3, 100000}, {50000, 100001}}, {3, 50000, 100000, 100001}},  // windows need not be adjacent
      {{{TERMINATED - 1}, {TERMINATED - 2}}, {TERMINATED - 2, TERMINATED - 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drain_docs(*union_of<ScoreSum>(c.lists)), c.expected) << ::testing::PrintToString(c.lists);
    EXPECT_EQ(drain_docs(*union_of<ScoreNone>(c.lists)), c.expected);
  }
}

TEST(BufferedUnion, SumsTheScoresOfChildrenOnOneDoc) {
  // The union takes ownership of its children, so each mode needs a freshly made list.
  auto children = [] {
    std::vector<ScorerBox> list;
    list.push_back(std::make_unique<CountingScorer>(Scored{{2, 0.5f}, {4100, 1.0f}}));
    list.push_back(std::make_unique<CountingScorer>(Scored{{2, 2.0f}, {9, 0.25f}, {4100, 3.0f}}));
    return list;
  };
  // Doc 2 sums 0.5 + 2.0 and doc 4100, beyond the first window, sums 1.0 + 3.0. These values are
  // exact in float, so plain equality holds. ScoreNone reports 1 for the same docs whatever the
  // children score.
  EXPECT_EQ(drain_scored(*build_union<ScoreSum>(children(), kZero, 5000)), (Scored{{2, 2.5f}, {9, 0.25f}, {4100, 4.0f}}));
  EXPECT_EQ(drain_scored(*build_union<ScoreNone>(children(), kZero, 5000)), (Scored{{2, 1.0f}, {9, 1.0f}, {4100, 1.0f}}));
  // Slots start at the factory's value.
  std::vector<ScorerBox> one;
  one.push_back(std::make_unique<CountingScorer>(Scored{{3, 1.0f}}));
  // The slot starts at 0.5 and the child adds 1.0. The score can be read without an advance
  // because a new union already stands on its first doc.
  EXPECT_EQ(build_union<ScoreSum>(std::move(one), [] { return 0.5f; }, 10)->score(), 1.5f);
}

TEST(BufferedUnion, SeeksInsideTheWindowWithoutMovingChildren) {
  auto first = CountingScorer::of({1, 10, 200, 5000});
  auto second = CountingScorer::of({2, 300, 6000});
  // Moving the unique_ptr leaves the scorer at its address, so this reference stays valid as long
  // as the union keeps the child. Doc 5000, beyond the first window, keeps it there while the
  // moves are compared.
  const CountingScorer& watched = *first;
  std::vector<ScorerBox> children;
  children.push_back(std::move(first));
  children.push_back(std::move(second));
  auto scorer = build_union<ScoreSum>(std::move(children), kZero, 10000);
  // Building the union has already read the first window from the children, so the count starts
  // from here rather than from 0.
  const std::size_t moves_after_fill = watched.moves();
  // A target below the current doc does not move the union backwards or forwards; it stays on 1.
  EXPECT_EQ(scorer->seek(0), 1u);
  EXPECT_EQ(scorer->seek(1), 1u);
  EXPECT_EQ(scorer->seek(150), 200u);
  EXPECT_EQ(scorer->score(), 1.0f);
  // The first member tells whether the target was missed, so false with 300 means the union now
  // stands on 300.
  EXPECT_EQ(scorer->seek_exact(300), (SeekExactResult{false, 300}));
  EXPECT_EQ(watched.moves(), moves_after_fill);
  EXPECT_EQ(scorer->seek(301), 5000u);  // the window runs out and is refilled
  EXPECT_EQ(scorer->advance(), 6000u);
  EXPECT_EQ(scorer->advance(), TERMINATED);
}

TEST(BufferedUnion, SeeksFarBeyondTheWindowReleasingFinishedChildren) {
  auto scorer = union_of<ScoreSum>({{1, 9000, 20000}, {2, 8000}, {3, 12000, 20001}});
  // The seek takes the children to 20000, to their end and to 12000, and the lowest of these is
  // the answer.
  EXPECT_EQ(scorer->seek(10000), 12000u);
  // The two children left have 3 docs each. A CountingScorer reports the length of its whole list,
  // however far it has been read.
  EXPECT_EQ(scorer->size_hint(), union_size_estimate({3, 3}, 10000));  // the child that ended is gone
  EXPECT_EQ(scorer->seek(20000), 20000u);
  EXPECT_EQ(scorer->advance(), 20001u);
  auto ended = union_of<ScoreNone>({{1, 5}, {2}});
  // Both lists fit in the first window, so no child has docs left for a refill and the seek must
  // end the union.
  EXPECT_EQ(ended->seek(9000), TERMINATED);
  EXPECT_EQ(ended->advance(), TERMINATED);
}

TEST(BufferedUnion, FillsBuffersOfSixtyFour) {
  auto scorer = union_of<ScoreNone>({range_docs(0, 100, 2), range_docs(1, 100, 2)});
  DocBuffer buffer;
  // The two lists interleave odd and even docs, so a correct merge gives 0 to 63 without gaps.
  ASSERT_EQ(scorer->fill_buffer(buffer), 64u);
  EXPECT_EQ(std::vector<DocId>(buffer.begin(), buffer.end()), range_docs(0, 64));
  // After a fill the union stands on the first doc not handed out, so the next fill neither
  // repeats nor loses a doc.
  EXPECT_EQ(scorer->doc(), 64u);
  // The last fill is partial: 100 - 64 = 36 docs. Just those entries are compared, since the rest
  // of the buffer holds nothing to rely on.
  ASSERT_EQ(scorer->fill_buffer(buffer), 36u);
  EXPECT_EQ(std::vector<DocId>(buffer.begin(), buffer.begin() + 36), range_docs(64, 100));
  EXPECT_EQ(scorer->doc(), TERMINATED);
  EXPECT_EQ(scorer->fill_buffer(buffer), 0u);
}

// Filling a buffer passes docs without reading their scores; the docs after it must still score
// only what their children give, also in later windows whose slots the passed docs used.
TEST(BufferedUnion, ScoresStayRightAfterFillingABuffer) {
  std::vector<ScorerBox> children;
  Scored first, second;
  for (DocId d = 0; d < 100; ++d) first.emplace_back(d, 1.0f);
  for (DocId d = 4096; d < 4200; ++d) first.emplace_back(d, 1.0f);
  // Docs 64 to 69 are in both lists and sum to 3, so a sum left in a slot stands out against the 1
  // that the other docs score.
  for (DocId d = 64; d < 70; ++d) second.emplace_back(d, 2.0f);
  children.push_back(std::make_unique<CountingScorer>(first));
  children.push_back(std::make_unique<CountingScorer>(second));
  auto scorer = build_union<ScoreSum>(std::move(children), kZero, 5000);
  DocBuffer buffer;
  ASSERT_EQ(scorer->fill_buffer(buffer), 64u);
  ASSERT_EQ(scorer->doc(), 64u);
  EXPECT_EQ(scorer->score(), 3.0f);
  // This passes 65 to 69 without reading their sums of 3.
  EXPECT_EQ(scorer->seek(70), 70u);
  EXPECT_EQ(scorer->score(), 1.0f);
  ASSERT_EQ(scorer->fill_buffer(buffer), 64u);  // 70 to 99, then 4096 to 4129
  // Docs 70 to 99 take entries 0 to 29, so the next window starts at entry 30.
  EXPECT_EQ(buffer[30], 4096u);
  // Docs 4160 to 4165 lie exactly 4096 past 64 to 69; a sum of 3 left behind there would make them
  // score 4 instead of 1.
  for (DocId doc = scorer->doc(); doc != TERMINATED; doc = scorer->advance()) {
    EXPECT_EQ(scorer->score(), 1.0f) << doc;
  }
}

// A seek leaves docs of the window unread, their sums still in the slots; whether it stays in
// the window or leaves it, the docs of later windows that fall on those slots score only what
// their children give.
TEST(BufferedUnion, SeeksLeaveNoScoresOfSkippedDocsBehind) {
  // The targets lie inside the first window, just past it, and far past it with no docs in
  // between.
  for (const DocId target : {DocId{3000}, DocId{4100}, DocId{30000}}) {
    Scored full, later;
    for (DocId d = 0; d < 4096; ++d) full.emplace_back(d, 1.0f);
    // The later docs are spread over a span of 4096, so they fall on slots across the window that
    // `full` had filled completely.
    for (DocId d = 0; d < 4096; d += 3) later.emplace_back(40000 + d, 0.25f);
    std::vector<ScorerBox> children;
    children.push_back(std::make_unique<CountingScorer>(full));
    children.push_back(std::make_unique<CountingScorer>(later));
    auto scorer = build_union<ScoreSum>(std::move(children), kZero, 50000);
    // Just docs 0 and 1 are visited, which leaves the sums from doc 2 onwards unread when the seek
    // comes.
    ASSERT_EQ(scorer->advance(), 1u);
    const DocId landed = scorer->seek(target);
    if (target < 4096) {
      ASSERT_EQ(landed, target);
      EXPECT_EQ(scorer->score(), 1.0f);
      // The window has now been left after a seek inside it, so both ways of skipping are combined
      // for this target.
      EXPECT_EQ(scorer->seek(35000), 40000u);
    } else {
      ASSERT_EQ(landed, 40000u) << target;
    }
    for (DocId doc = scorer->doc(); doc != TERMINATED; doc = scorer->advance()) {
      // A leftover 1 from the first window would show as 1.25.
      ASSERT_EQ(scorer->score(), 0.25f) << "doc " << doc << " after seeking to " << target;
    }
  }
}

TEST(BufferedUnion, CountsWholeWordsAndIsUsedUpAfterwards) {
  auto scorer = union_of<ScoreSum>({range_docs(0, 9000, 3), range_docs(0, 9000, 5), {20000}});
  EXPECT_EQ(scorer->advance(), 3u);
  // Multiples of 3 or 5 below 9000 (4200), less the doc 0 already passed, plus 20000.
  EXPECT_EQ(scorer->count_including_deleted(), 4200u);
  EXPECT_EQ(scorer->doc(), TERMINATED);
  EXPECT_EQ(scorer->advance(), TERMINATED);
}

TEST(BufferedUnion, EstimatesSizeAndCost) {
  // Children report their whole size; they stay in the union while they have docs beyond the
  // first window.
  std::vector<DocId> hundred = range_docs(4999, 5099);
  // The list keeps its 100 entries but now starts at 0, followed by 5000, which lies beyond the
  // first window.
  hundred.front() = 0;
  auto scorer = union_of<ScoreSum>({hundred, hundred}, 1000);
  // The estimate allows for shared docs and stays below the sum of the sizes, 200, whereas the
  // cost is that sum.
  EXPECT_EQ(scorer->size_hint(), 154u);
  EXPECT_EQ(scorer->cost(), 200u);
  EXPECT_EQ(union_size_estimate({1000, 1000}, 1000), 960u);
  EXPECT_EQ(union_size_estimate({}, 1000), 0u);
  // With num_docs 0 the result is 0 even though a child claims 5 docs.
  EXPECT_EQ(union_size_estimate({5}, 0), 0u);
}

TEST(BufferedUnion, AgreesWithAPlainMergeUnderMixedMoves) {
  testing::TestRandom random(11);
  for (int round = 0; round < 30; ++round) {
    std::vector<std::vector<std::pair<DocId, Score>>> lists(1 + random.below(5));
    std::map<DocId, Score> merged;
    for (auto& list : lists) {
      for (const DocId doc : testing::random_docs(random, 20000, 1 + random.below(60))) {
        // Scores are quarters from 0.25 to 2.0, so their sums are exact in float and do not depend
        // on the order in which children are added.
        const Score score = static_cast<Score>(1 + random.below(8)) / 4.0f;
        list.emplace_back(doc, score);
        merged[doc] = score + merged[doc];
      }
    }
    std::vector<ScorerBox> children;
    for (auto& list : lists) children.push_back(std::make_unique<CountingScorer>(list));
    auto scorer = build_union<ScoreSum>(std::move(children), kZero, 20000);
    auto next = merged.begin();
    while (scorer->doc() != TERMINATED) {
      // Reaching the end of the map here means the union gave a doc that no list holds; it also
      // guards the dereference below.
      ASSERT_NE(next, merged.end()) << "round " << round;
      ASSERT_EQ(scorer->doc(), next->first) << "round " << round;
      EXPECT_EQ(scorer->score(), next->second) << next->first;
      // Of ten values, six advance, three seek 1 to 500 docs ahead and one seeks up to 9000 ahead,
      // which mixes moves inside a window with jumps over whole windows.
      const std::uint32_t move = random.below(10);
      if (move < 6) {
        scorer->advance();
        ++next;
      } else {
        const DocId target = scorer->doc() + 1 + random.below(move < 9 ? 500 : 9000);
        scorer->seek(target);
        // lower_bound finds the first doc at or after the target, the same rule that seek follows.
        next = merged.lower_bound(target);
      }
    }
    // The loop stops when the union ends, so docs it lost at the end show up just here.
    EXPECT_EQ(next, merged.end()) << "round " << round;
  }
}

TEST(BufferedUnion, ReportsTheFailureOfAReleasedChild) {
  std::vector<ScorerBox> children = boxes_of({{1, 9}});
  auto damaged = CountingScorer::of({2});
  // The child reports this error once it has run out, after doc 2, while the other child still has
  // doc 9. The union must go on to 9 and still know of the error after releasing the child.
  damaged->ending_with(EngineError::data_corruption("cut postings"));
  children.push_back(std::move(damaged));
  auto scorer = build_union<ScoreSum>(std::move(children), kZero, 10);
  EXPECT_EQ(drain_docs(*scorer), (std::vector<DocId>{1, 2, 9}));
  ASSERT_NE(scorer->failure(), nullptr);

  // Also a child that ended on damaged data before the union was built.
  std::vector<ScorerBox> ended;
  ended.push_back(CountingScorer::of({}));
  static_cast<CountingScorer&>(*ended.back()).ending_with(EngineError::data_corruption("cut postings"));
  auto empty = build_union<ScoreNone>(std::move(ended), kZero, 10);
  EXPECT_EQ(empty->doc(), TERMINATED);
  EXPECT_NE(empty->failure(), nullptr);
}

}  // namespace
}  // namespace orvalin::testing
