// The combining scorers over term scorers of a real index written by the index kit: the two-term
// intersection, the term form of the exclusion, and disjunctions of term scorers.
#include <gtest/gtest.h>

#include <map>

#include "engine/query/exclusion_scorer.h"
#include "engine/query/intersection.h"
#include "engine/query/scorer_helpers.h"
#include "engine/query/term_query.h"
#include "engine/query/union/buffered_union.h"
#include "engine/query/union/planned_scorer.h"
#include "engine/storage/invariant.h"
#include "tests/engine/query/combine_support.h"
#include "tests/engine/query/query_fixture.h"

namespace orvalin::testing {
namespace {

constexpr std::uint32_t kDocs = 700;  // several full postings blocks of 128

// "two" is in the even docs, "three" in the multiples of 3, "five" in the multiples of 5, each
// repeated in some docs so that scores differ.
class TermCombine : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::IndexInput input = testing::one_text_field_input("text", field_);
    kit::SegmentInput segment;
    for (DocId d = 0; d < kDocs; ++d) {
      std::string words = "filler";
      if (d % 2 == 0) words += d % 7 == 0 ? " two two" : " two";
      if (d % 3 == 0) words += d % 11 == 0 ? " three three three" : " three";
      if (d % 5 == 0) words += " five";
      if (d % 13 == 0) words += " filler filler";
      segment.documents.push_back(kit::Document().add_text(field_, words));
    }
    input.segments = {segment};
    auto searcher = testing::open_kit_searcher(input);
    ASSERT_TRUE(searcher.has_value()) << searcher.error().message();
    searcher_ = std::move(*searcher);
  }

  // The word's scorer in the segment, compiled with scoring on or off.
  ScorerBox term(std::string_view word, bool scoring = true) {
    const TermQuery query(make_text_term(field_, word), RecordOption::WithFreqs);
    auto weight = query.weight(scoring ? ScoringContext::enabled(*searcher_)
                                       : ScoringContext::disabled(searcher_->schema(), *searcher_));
    EXPECT_TRUE(weight.has_value());
    auto scorer = (*weight)->scorer(reader(), 1.0f);
    EXPECT_TRUE(scorer.has_value());
    return std::move(*scorer);
  }
  std::vector<ScorerBox> terms(std::initializer_list<std::string_view> words, bool scoring = true) {
    std::vector<ScorerBox> scorers;
    for (std::string_view word : words) scorers.push_back(term(word, scoring));
    return scorers;
  }
  // Each doc of the word with its score.
  std::map<DocId, Score> scores_of(std::string_view word) {
    std::map<DocId, Score> scores;
    for (const auto& [doc, score] : drain_scored(*term(word))) scores[doc] = score;
    return scores;
  }
  const SegmentReader& reader() const { return searcher_->segment_reader(0); }

  Field field_;
  std::optional<Searcher> searcher_;
};

TEST_F(TermCombine, TwoTermsIntersectInTheTermForm) {
  ScorerBox scorer = intersect_doc_sets(terms({"two", "three"}), reader().num_docs());
  ASSERT_NE(kind_cast<TermIntersectionScorer>(*scorer), nullptr);
  const auto two = scores_of("two"), three = scores_of("three");
  Scored expected;
  for (DocId d = 0; d < kDocs; d += 6) expected.emplace_back(d, two.at(d) + three.at(d));
  EXPECT_EQ(drain_scored(*scorer), expected);
  EXPECT_EQ(scorer->failure(), nullptr);

  // A third scorer is probed; the two cheapest drive.
  ScorerBox three_way = intersect_doc_sets(terms({"two", "three", "five"}), reader().num_docs());
  ASSERT_NE(kind_cast<TermIntersectionScorer>(*three_way), nullptr);
  EXPECT_EQ(three_way->cost(), (kDocs + 4) / 5);  // "five" is the cheapest
  EXPECT_EQ(three_way->seek(31), 60u);
  EXPECT_EQ(three_way->seek_exact(90), (SeekExactResult{false, 90}));
  EXPECT_TRUE(three_way->seek_exact(100).missed);
  std::vector<DocId> rest;
  for (DocId d = three_way->seek(101); d != TERMINATED; d = three_way->advance()) rest.push_back(d);
  std::vector<DocId> expected_rest;
  for (DocId d = 120; d < kDocs; d += 30) expected_rest.push_back(d);
  EXPECT_EQ(rest, expected_rest);
}

TEST_F(TermCombine, ExcludesATermHeldByValue) {
  std::variant<TermScorer, ScorerBox> taken = take_term_scorer(term("three"));
  ASSERT_TRUE(std::holds_alternative<TermScorer>(taken));
  auto scorer = exclude_docs(term("two"), std::move(std::get<TermScorer>(taken)));
  std::vector<DocId> expected;
  for (DocId d = 0; d < kDocs; ++d) {
    if (d % 2 == 0 && d % 3 != 0) expected.push_back(d);
  }
  EXPECT_EQ(scorer->doc(), 2u);
  EXPECT_EQ(scorer->seek_exact(6), (SeekExactResult{true, 8}));
  EXPECT_EQ(scorer->seek(300), 302u);
  std::vector<DocId> rest = drain_docs(*scorer);
  EXPECT_EQ(rest, std::vector<DocId>(std::find(expected.begin(), expected.end(), 302u), expected.end()));

  ScorerBox other = term("five");
  std::variant<TermScorer, ScorerBox> kept = take_term_scorer(exclude_docs(std::move(other), std::vector<ScorerBox>{}));
  EXPECT_TRUE(std::holds_alternative<ScorerBox>(kept));
}

TEST_F(TermCombine, DisjunctionsOfTermScorers) {
  const auto two = scores_of("two"), three = scores_of("three"), five = scores_of("five");
  std::map<DocId, Score> expected = two;
  for (const auto& [doc, score] : three) expected[doc] = score + expected[doc];

  PlannedScorer planned = union_scorers<ScoreSum>(terms({"two", "three"}), kZero, reader().num_docs());
  ASSERT_TRUE(std::holds_alternative<TermScorerList>(planned));
  EXPECT_EQ(std::get<TermScorerList>(planned).size(), 2u);
  ScorerBox scorer = box_planned<ScoreSum>(std::move(planned), kZero, reader().num_docs());
  ASSERT_NE((kind_cast<BufferedUnion<TermScorer, ScoreSum>>(*scorer)), nullptr);
  Scored expected_pairs(expected.begin(), expected.end());
  EXPECT_EQ(drain_scored(*scorer), expected_pairs);

  // With scoring off no term scorer reads frequencies: the union is built at once.
  PlannedScorer unscored = union_scorers<ScoreNone>(terms({"three", "five"}, false), kZero, reader().num_docs());
  ASSERT_TRUE(std::holds_alternative<ScorerBox>(unscored));
  std::vector<DocId> either;
  for (DocId d = 0; d < kDocs; ++d) {
    if (d % 3 == 0 || d % 5 == 0) either.push_back(d);
  }
  EXPECT_EQ(std::get<ScorerBox>(unscored)->count_including_deleted(), either.size());

  // A child that is not a term scorer makes a union of boxed scorers.
  std::vector<ScorerBox> mixed = terms({"five"});
  mixed.push_back(testing::CountingScorer::of({1}, 0.5f));
  ScorerBox boxed = box_planned<ScoreSum>(union_scorers<ScoreSum>(std::move(mixed), kZero, kDocs), kZero, kDocs);
  ASSERT_NE((kind_cast<BufferedUnion<ScorerBox, ScoreSum>>(*boxed)), nullptr);
  EXPECT_EQ(boxed->doc(), 0u);
  EXPECT_EQ(boxed->advance(), 1u);
  EXPECT_EQ(boxed->score(), 0.5f);
  EXPECT_EQ(boxed->advance(), 5u);
  EXPECT_EQ(boxed->score(), five.at(5));

  // One scorer comes back unchanged, even a term scorer.
  PlannedScorer single = union_scorers<ScoreSum>(terms({"five"}), kZero, kDocs);
  ASSERT_TRUE(std::holds_alternative<ScorerBox>(single));
  EXPECT_NE(kind_cast<TermScorer>(*std::get<ScorerBox>(single)), nullptr);
}

TEST(UnionScorers, AnEmptyListIsABrokenInvariant) {
  EXPECT_THROW(union_scorers<ScoreSum>({}, kZero, 10), InvariantViolation);
}

}  // namespace
}  // namespace orvalin::testing
