// Boost and constant-score queries: scoring-off compilation passes the inner weight through,
// factors multiply in order, constant scores ignore the inner score, and the debug texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/query/boost_query.h"
#include "engine/query/const_score_query.h"
#include "engine/query/score_text.h"
#include "engine/query/term_query.h"
#include "tests/engine/query/query_fixture.h"

namespace orvalin {
namespace {

using testing::compile;
using testing::scores_of;

using WrapperQueryTest = testing::SpreadSearcherTest;

// With scoring off a wrapper has nothing to add, so both must compile to the bare TermWeight. With
// scoring on the same cast must fail, because the wrapper's own weight has to stand between the
// caller and the term. The count is 200 on every path.
TEST_F(WrapperQueryTest, ScoringOffCompilesToTheInnerWeight) {
  const BoostQuery boosted(red(), 3.0f);
  const ConstScoreQuery constant(red(), 5.0f);
  // The casts give the braced list one element type; pointers to two different query classes would
  // not deduce a common one.
  for (const Query* query : {static_cast<const Query*>(&boosted), static_cast<const Query*>(&constant)}) {
    const WeightBox weight = compile(*query, *searcher_, false);
    EXPECT_NE(dynamic_cast<const TermWeight*>(weight.get()), nullptr);
    EXPECT_EQ(query->count(*searcher_), 200u);
    const WeightBox scored = compile(*query, *searcher_, true);
    EXPECT_EQ(dynamic_cast<const TermWeight*>(scored.get()), nullptr);
    EXPECT_EQ(scored->count(reader()), 200u);
  }
}

TEST_F(WrapperQueryTest, BoostsMultiplyInOrder) {
  const BoostQuery chain(std::make_unique<BoostQuery>(red(), 3.0f), 2.0f);
  const WeightBox weight = compile(chain, *searcher_, true);
  const auto term = compile(*red(), *searcher_, true);
  // The term scorer opened with ((1 × 2) × 3), and ((1.5 × 2) × 3) for a caller's boost of 1.5.
  for (const float caller : {1.0f, 1.5f}) {
    auto expected = term->scorer(reader(), (caller * 2.0f) * 3.0f);
    auto scorer = weight->scorer(reader(), caller);
    ASSERT_TRUE(expected.has_value() && scorer.has_value());
    // The boosted scorer drives the loop and the expected one is advanced by hand at the end of
    // each round. The document check is fatal, since scores of different documents cannot be
    // compared.
    for (DocId doc = (*scorer)->doc(); doc != TERMINATED; doc = (*scorer)->advance()) {
      ASSERT_EQ((*expected)->doc(), doc);
      EXPECT_EQ((*scorer)->score(), (*expected)->score()) << doc;
      (*expected)->advance();
    }
  }
  // The loop ends when the boosted scorer does, so a scorer that stopped early would pass it; this
  // count rules that out.
  EXPECT_EQ(scores_of(*weight, reader()).size(), 200u);
}

TEST_F(WrapperQueryTest, ConstantScoresEveryMatchAlike) {
  const ConstScoreQuery constant(red(), 5.0f);
  const WeightBox weight = compile(constant, *searcher_, true);
  const auto scores = scores_of(*weight, reader());
  EXPECT_EQ(scores.size(), 200u);
  for (const auto& [doc, score] : scores) EXPECT_EQ(score, 5.0f) << doc;

  auto scorer = weight->scorer(reader(), 0.5f);
  ASSERT_TRUE(scorer.has_value());
  // The caller's boost multiplies the constant: 0.5 × 5 = 2.5.
  EXPECT_EQ((*scorer)->score(), 2.5f);
  EXPECT_EQ((*scorer)->seek_exact(3), (SeekExactResult{true, 4}));
  // Counting starts from the current position, so it must follow the seek: two of the 200 matches
  // lie before document 4, leaving 198.
  EXPECT_EQ((*scorer)->count_including_deleted(), 198u);  // docs 4 to 299

  int reported = 0;
  // The threshold is exclusive: a score of 5 does not beat 5, so the callback is not called.
  ASSERT_TRUE(weight->for_each_pruning(5.0f, reader(), [&](DocId, Score s) { return ++reported, s; }));
  EXPECT_EQ(reported, 0);
  // The callback's result is the next threshold. Returning 4 again keeps it below the constant 5,
  // so no later match is pruned.
  ASSERT_TRUE(weight->for_each_pruning(4.0f, reader(), [&](DocId, Score) { return ++reported, 4.0f; }));
  EXPECT_EQ(reported, 200);

  // The outer boost reaches the constant: 3 × 5 = 15.
  const BoostQuery boosted(std::make_unique<ConstScoreQuery>(red(), 5.0f), 3.0f);
  for (const auto& [doc, score] : scores_of(*compile(boosted, *searcher_, true), reader())) EXPECT_EQ(score, 15.0f);
}

TEST_F(WrapperQueryTest, DebugTexts) {
  const std::string term = "TermQuery(Term(field=0, type=Str, \"red\"))";
  EXPECT_EQ(query_debug_text(BoostQuery(red(), 1.5f)), "Boost(query=" + term + ", boost=1.5)");
  EXPECT_EQ(query_debug_text(BoostQuery(red(), 2.0f)), "Boost(query=" + term + ", boost=2)");
  EXPECT_EQ(query_debug_text(ConstScoreQuery(red(), 0.5f)), "Const(score=0.5, query=" + term + ")");
  const BoostQuery original(std::make_unique<ConstScoreQuery>(red(), 5.0f), 0.1f);
  // Printing the clone, not the original, shows that the copy carries the nested query and both
  // numbers.
  EXPECT_EQ(query_debug_text(*original.box_clone()), "Boost(query=Const(score=5, query=" + term + "), boost=0.1)");

  // Scores print with the shortest digits that identify the float and without an exponent, so 1e10
  // is written out in full and 0.1f shows no rounding tail.
  const std::pair<float, const char*> numbers[] = {
      {2.0f, "2"}, {0.5f, "0.5"}, {0.1f, "0.1"}, {1e10f, "10000000000"}, {1e-5f, "0.00001"}, {-3.25f, "-3.25"},
  };
  for (const auto& [value, text] : numbers) EXPECT_EQ(format_score(value), text);

  std::vector<std::string> visited;
  // The visit passes through both wrappers down to the single term, which asks for no positions.
  original.query_terms([&](const Term& t, bool positions) {
    visited.push_back(fmt_term(t).value_or("?"));
    EXPECT_FALSE(positions);
  });
  EXPECT_EQ(visited, std::vector<std::string>{"Term(field=0, type=Str, \"red\")"});
}

}  // namespace
}  // namespace orvalin
