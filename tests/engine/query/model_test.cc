// The doc-set defaults, the two trivial scorers, the default weight loops, kind tags and the
// searcher's scoring statistics.
#include <gtest/gtest.h>

#include <vector>

#include "engine/query/all_scorer.h"
#include "engine/query/empty_scorer.h"
#include "engine/query/explanation.h"
#include "engine/query/scoring_statistics.h"
#include "engine/query/weight.h"
#include "tests/engine/query/query_fixture.h"

namespace orvalin {
namespace {

using testing::ListScorer;

// Half-open: `to` is left out, and the result is empty when `to` is not above `from`.
std::vector<DocId> range_docs(DocId from, DocId to) {
  std::vector<DocId> docs;
  for (DocId d = from; d < to; ++d) docs.push_back(d);
  return docs;
}

// The sizes of the buffers that the no-score loop hands out.
std::vector<std::size_t> buffer_sizes(DocSet& docs) {
  std::vector<std::size_t> sizes;
  // The callback also sees the closing buffer, even when it is empty, so an exhausted doc set
  // gives {0} and not an empty list.
  EXPECT_TRUE(for_each_no_score_scorer(docs, [&](std::span<const DocId> buffer) { sizes.push_back(buffer.size()); }));
  return sizes;
}

TEST(DocSetDefaults, SeekExactAndExhaustion) {
  ListScorer docs = ListScorer::of_docs({2, 5, 9});
  EXPECT_EQ(docs.seek_exact(2), (SeekExactResult{false, 2}));
  // The flag is true when the target is missing, and the doc beside it is then the next candidate,
  // here 5.
  EXPECT_EQ(docs.seek_exact(4), (SeekExactResult{true, 5}));
  EXPECT_EQ(docs.seek_exact(TERMINATED), (SeekExactResult{true, TERMINATED}));
  EXPECT_EQ(docs.doc(), 5u);  // the last call did not move it
  EXPECT_EQ(docs.seek(6), 9u);
  EXPECT_EQ(docs.advance(), TERMINATED);
  DocBuffer buffer;
  // Advancing, seeking and filling after the end must each leave the doc set at TERMINATED, since
  // loops may call them once more than needed.
  EXPECT_EQ(docs.advance(), TERMINATED);
  EXPECT_EQ(docs.seek(TERMINATED), TERMINATED);
  EXPECT_EQ(docs.fill_buffer(buffer), 0u);
  EXPECT_EQ(docs.doc(), TERMINATED);
}

TEST(DocSetDefaults, NoScoreLoopEndsWithAShortBuffer) {
  struct Case {
    std::uint32_t docs;
    std::vector<std::size_t> sizes;
  };
  // The loop stops at the first buffer holding fewer than 64 docs. 64 docs fill one exactly, so an
  // empty one has to follow, while 130 split into 64, 64 and 2 and the short third ends the loop.
  for (const Case& c : {Case{0, {0}}, Case{1, {1}}, Case{64, {64, 0}}, Case{128, {64, 64, 0}}, Case{130, {64, 64, 2}}}) {
    ListScorer list = ListScorer::of_docs(range_docs(0, c.docs));
    EXPECT_EQ(buffer_sizes(list), c.sizes) << c.docs << " docs in a list";
    // The same sizes are expected from a scorer that walks a plain range, so a caller sees one
    // contract for both.
    AllScorer all(c.docs);
    EXPECT_EQ(buffer_sizes(all), c.sizes) << c.docs << " docs in an AllScorer";
  }
}

TEST(DocSetDefaults, CountsAliveDocsFromTheCurrentOne) {
  // Docs 0..9 with 3 and 7 deleted.
  std::vector<std::uint8_t> body = {10, 0, 0, 0, 0x77, 0x03, 0, 0, 0, 0, 0, 0};
  auto alive = AliveBitSet::open(OwnedBytes::from_vector(body));
  ASSERT_TRUE(alive.has_value());
  ListScorer list = ListScorer::of_docs({1, 3, 4, 7, 9});
  // Moves off doc 1, which is alive, so that it must be missing from the count. Counting starts at
  // the current doc, 3, and runs to the end.
  list.advance();
  EXPECT_EQ(list.count(*alive), 2u);  // 4 and 9
  EXPECT_EQ(list.doc(), TERMINATED);
  // The second argument is the first doc. Docs 2 to 9 are eight, less the deleted 3 and 7 makes 6.
  // That count uses the scorer up, so the next one gives 0.
  AllScorer all(10, 2);
  EXPECT_EQ(all.count(*alive), 6u);
  EXPECT_EQ(all.count(*alive), 0u);
  // Docs 4 to 9, with the deleted 7 counted too.
  EXPECT_EQ(AllScorer(10, 4).count_including_deleted(), 6u);
}

TEST(AllScorer, WalksEveryDocBelowMaxDoc) {
  AllScorer scorer(3);
  EXPECT_EQ(scorer.doc(), 0u);
  EXPECT_EQ(scorer.score(), 1.0f);
  EXPECT_EQ(scorer.advance(), 1u);
  EXPECT_EQ(scorer.seek(2), 2u);
  EXPECT_EQ(scorer.seek_exact(2), (SeekExactResult{false, 2}));
  EXPECT_EQ(scorer.advance(), TERMINATED);
  EXPECT_EQ(scorer.advance(), TERMINATED);
  // The cost stays at max_doc even though the scorer is exhausted by now.
  EXPECT_EQ(scorer.cost(), 3u);
  EXPECT_EQ(AllScorer(3).seek(3), TERMINATED);
  EXPECT_EQ(AllScorer(0).doc(), TERMINATED);
  EXPECT_EQ(scorer.seek(1), TERMINATED);  // exhausted, it stays so

  // One doc more than a buffer holds, so the second fill has to carry on at doc 64 and then leave
  // the scorer terminated.
  AllScorer filled(65);
  DocBuffer buffer;
  EXPECT_EQ(filled.fill_buffer(buffer), 64u);
  EXPECT_EQ(buffer[63], 63u);
  EXPECT_EQ(filled.fill_buffer(buffer), 1u);
  EXPECT_EQ(buffer[0], 64u);
  EXPECT_EQ(filled.doc(), TERMINATED);
}

TEST(EmptyScorer, IsExhaustedFromTheStart) {
  EmptyScorer scorer;
  DocBuffer buffer;
  EXPECT_EQ(scorer.doc(), TERMINATED);
  EXPECT_EQ(scorer.advance(), TERMINATED);
  EXPECT_EQ(scorer.seek(3), TERMINATED);
  EXPECT_EQ(scorer.seek_exact(3), (SeekExactResult{true, TERMINATED}));
  // For a target this large the miss reports the target itself, not TERMINATED as it does for 3.
  EXPECT_EQ(scorer.seek_exact(0x80000000u), (SeekExactResult{true, 0x80000000u}));
  EXPECT_EQ(scorer.fill_buffer(buffer), 0u);
  EXPECT_EQ(scorer.count_including_deleted(), 0u);
  EXPECT_EQ(scorer.cost(), 0u);
  EXPECT_EQ(scorer.score(), 0.0f);
}

TEST(WeightDefaults, PruningReportsOnlyScoresAboveTheThreshold) {
  ListScorer scorer({{1, 0.5f}, {2, 2.0f}, {4, 1.0f}, {6, 3.0f}, {8, 2.5f}});
  std::vector<DocId> reported;
  // Starting from 0.5, doc 1 only equals the threshold and is skipped. Doc 2 raises it to 2.0,
  // which hides doc 4 with 1.0. Doc 6 raises it to 3.0, which hides doc 8 with 2.5.
  const auto outcome = for_each_pruning_scorer(0.5f, scorer, [&](DocId doc, Score score) {
    reported.push_back(doc);
    return score;  // the threshold rises to each reported score
  });
  EXPECT_TRUE(outcome.has_value());
  EXPECT_EQ(reported, (std::vector<DocId>{2, 6}));
}

TEST(KindTag, RecognisesAndTakesOutTheConcreteScorer) {
  ScorerBox boxed = std::make_unique<AllScorer>(7);
  EXPECT_EQ(kind_cast<EmptyScorer>(*boxed), nullptr);
  ASSERT_NE(kind_cast<AllScorer>(*boxed), nullptr);
  EXPECT_EQ(kind_cast<AllScorer>(*boxed)->max_doc(), 7u);
  EXPECT_EQ(kind_take<EmptyScorer>(boxed), nullptr);
  ASSERT_NE(boxed, nullptr);  // a failed take leaves the owner alone
  // A matching take moves ownership out and leaves the box null, so the scorer has one owner
  // throughout.
  std::unique_ptr<AllScorer> all = kind_take<AllScorer>(boxed);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(boxed, nullptr);
}

TEST(Explanation, CopiesAreDeep) {
  Explanation root("root", 2.0f);
  EXPECT_FALSE(root.details().has_value());
  EXPECT_FALSE(root.context().has_value());
  Explanation child("child", 1.0f);
  child.add_const("leaf", 0.5f);
  root.add_detail(child);
  root.add_context("Term=x");
  Explanation copy = root;
  // Changes the child after it was added to the root and after the root was copied. Both must
  // still show the single leaf, so adding a detail and copying an explanation each duplicate the
  // whole tree.
  child.add_const("later", 0.0f);
  EXPECT_EQ(copy, root);
  ASSERT_EQ(copy.details()->size(), 1u);
  EXPECT_EQ((*copy.details())[0].details()->size(), 1u);
  EXPECT_EQ(*copy.context(), std::vector<std::string>{"Term=x"});
}

TEST(SearcherStatistics, SumsOverSegments) {
  Field body = 0;
  kit::IndexInput input = testing::one_text_field_input("body", body);
  kit::SegmentInput first;
  first.documents.push_back(kit::Document().add_text(body, "red fox"));
  first.documents.push_back(kit::Document().add_text(body, "red red hen"));
  // Deletes "red red hen", yet its tokens and terms still count: 2 + 3 + 3 = 8 tokens. "red" is in
  // all three docs, and its double use in this one adds a single doc to the frequency.
  first.deleted_docs = {1};
  kit::SegmentInput second;
  second.documents.push_back(kit::Document().add_text(body, "blue sky red"));
  input.segments = {first, second};
  auto searcher = testing::open_kit_searcher(input);
  ASSERT_TRUE(searcher.has_value()) << searcher.error().message();

  SearcherStatistics statistics(*searcher);
  EXPECT_EQ(statistics.total_num_docs(), 3u);  // deleted docs count
  EXPECT_EQ(statistics.total_num_tokens(body), 8u);
  EXPECT_EQ(statistics.doc_freq(make_text_term(body, "red")), 3u);
  EXPECT_EQ(statistics.doc_freq(make_text_term(body, "sky")), 1u);
  EXPECT_EQ(statistics.doc_freq(make_text_term(body, "green")), 0u);

  // Without segments each sum is over nothing and must come out as 0 rather than as an error.
  input.segments.clear();
  auto empty = testing::open_kit_searcher(input);
  ASSERT_TRUE(empty.has_value()) << empty.error().message();
  SearcherStatistics none(*empty);
  EXPECT_EQ(none.total_num_docs(), 0u);
  EXPECT_EQ(none.doc_freq(make_text_term(body, "red")), 0u);
}

}  // namespace
}  // namespace orvalin
