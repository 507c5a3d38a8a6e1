// Block-max WAND over the term scorers of random indexes: what it reports must be what an
// exhaustive walk of the same docs gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/query/boolean_query/block_wand.h"
#include "engine/query/boolean_query/boolean_query.h"
#include "tests/engine/query/boolean_fixture.h"
#include "tests/engine/query/query_fixture.h"

namespace orvalin {
namespace {

using testing::Hit;
using testing::kLowestScore;
using testing::RandomIndex;
using testing::TopN;

struct Terms {
  std::vector<TermScorer> scorers;
  std::map<DocId, Score> summed;  // every doc of any term, its scores added in term order
};

Terms open_terms(const RandomIndex& index, const std::vector<std::string>& words) {
  Terms terms;
  const SegmentReader& reader = index.searcher.segment_reader(0);
  for (const std::string& word : words) {
    TermQuery query(make_text_term(index.body, word), RecordOption::WithFreqs);
    auto weight = query.term_weight(ScoringContext::enabled(index.searcher));
    EXPECT_TRUE(weight.has_value());
    auto scorer = (*weight)->term_scorer(reader, 1.0f);
    EXPECT_TRUE(scorer.has_value() && *scorer != nullptr) << word;
    terms.scorers.push_back(std::move(**scorer));
    for (const auto& [doc, score] : testing::for_each_scores(**weight, reader)) terms.summed[doc] += score;
  }
  return terms;
}

// Runs block_wand from `threshold`, checking that each doc comes once, in increasing order, with
// a score above the threshold then in force.
std::vector<Hit> run_block_wand(Terms& terms, Score threshold, FunctionRef<Score(DocId, Score)> next_threshold) {
  std::vector<Hit> reported;
  Score in_force = threshold;
  const auto done = block_wand(terms.scorers, threshold, [&](DocId doc, Score score) {
    EXPECT_TRUE(reported.empty() || reported.back().doc < doc) << "doc " << doc << " out of order";
    EXPECT_GT(score, in_force) << "doc " << doc;
    reported.push_back({doc, score});
    in_force = next_threshold(doc, score);
    return in_force;
  });
  EXPECT_TRUE(done.has_value()) << done.error().message();
  return reported;
}

bool near(Score a, Score b) { return std::fabs(a - b) <= 1e-5f * std::fmax(1.0f, std::fabs(b)); }

TEST(BlockWand, TopNEqualsTheExhaustiveTopN) {
  const std::vector<std::vector<std::string>> queries = {
      {"w0", "w1"}, {"w4", "w5"}, {"w1", "w5"}, {"w0", "w2", "w5"}, {"w0", "w1", "w2", "w3", "w4", "w5"}};
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    const RandomIndex index = testing::open_random_index({.seed = seed});
    for (const auto& words : queries) {
      for (std::size_t n : {1u, 7u, 40u}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(words.size()) + " words from " +
                     words.front() + ", top " + std::to_string(n));
        Terms terms = open_terms(index, words);
        TopN top(n);
        const auto reported = run_block_wand(terms, kLowestScore, [&](DocId doc, Score score) {
          EXPECT_TRUE(near(score, terms.summed.at(doc))) << "doc " << doc;
          return top.push(doc, score);
        });
        const std::vector<Hit> expected = testing::exhaustive_top_n(terms.summed, n);
        const std::vector<Hit> got = top.sorted();
        ASSERT_EQ(got.size(), expected.size());
        if (words.size() == 2) {
          EXPECT_EQ(got, expected);  // two scores add up the same in either order
        } else {
          for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(near(got[i].score, expected[i].score)) << i;
        }
        EXPECT_LT(reported.size(), terms.summed.size() / 2) << "pruning skipped little";
      }
    }
  }
}

TEST(BlockWand, AFixedThresholdReportsExactlyTheDocsAboveIt) {
  // Thresholds that some docs score exactly (they are not reported), from few docs above them
  // to many, so that blocks are skipped beside docs that are reported.
  for (std::uint32_t seed : {7u, 8u}) {
    const RandomIndex index =
        testing::open_random_index({.seed = seed, .segment_docs = {4000}, .vocabulary = 60, .flat = true,
                                    .min_words = 60, .max_words = 60, .dense_clusters = true});
    for (const auto& words : std::vector<std::vector<std::string>>{{"w0", "w3"}, {"w2", "w3"}, {"w1", "w0"}}) {
      for (std::size_t rank : {10u, 100u, 400u}) {
        Terms terms = open_terms(index, words);
        const Score threshold = testing::exhaustive_top_n(terms.summed, rank).back().score;
        std::vector<Hit> expected;
        for (const auto& [doc, score] : terms.summed) {
          if (score > threshold) expected.push_back({doc, score});
        }
        EXPECT_EQ(run_block_wand(terms, threshold, [&](DocId, Score) { return threshold; }), expected)
            << "seed " << seed << ", " << words.front() << " and " << words.back() << ", rank " << rank;
      }
    }
  }
}

TEST(BlockWand, SkipsLowBlocksUpToTheDocRightAfterThem) {
  // "a" and "b" in every doc, so both lists cut their blocks at docs 127, 255, ...: long docs
  // score low and short docs with many of both score high. A threshold at the low score skips
  // whole blocks, and the high docs right after a block's end must still come.
  Field body = 0;
  kit::IndexInput input = testing::one_text_field_input("body", body);
  const std::vector<DocId> high = {128, 256, 257, 511, 600};
  kit::SegmentInput segment;
  for (DocId d = 0; d < 700; ++d) {
    const bool is_high = std::find(high.begin(), high.end(), d) != high.end();
    std::string words = is_high ? "a a a a b b b b" : "a b";
    if (!is_high) {
      for (int i = 0; i < 30; ++i) words += " x";
    }
    segment.documents.push_back(kit::Document().add_text(body, words));
  }
  input.segments = {segment};
  auto searcher = testing::open_kit_searcher(input);
  ASSERT_TRUE(searcher.has_value()) << searcher.error().message();
  const RandomIndex index{std::move(*searcher), body};

  Terms terms = open_terms(index, {"a", "b"});
  const Score low = terms.summed.at(0);
  std::vector<Hit> expected;
  for (DocId d : high) {
    ASSERT_GT(terms.summed.at(d), low);
    expected.push_back({d, terms.summed.at(d)});
  }
  EXPECT_EQ(run_block_wand(terms, low, [&](DocId, Score) { return low; }), expected);
}

TEST(BlockWand, StopsWhenNoScoreCanBeatTheThreshold) {
  const RandomIndex index = testing::open_random_index({.seed = 4});
  const std::vector<std::string> words = {"w0", "w1", "w3"};
  Score bound = 0.0f;
  for (TermScorer& scorer : open_terms(index, words).scorers) bound += scorer.max_possible_score();

  Terms at_bound = open_terms(index, words);
  EXPECT_TRUE(run_block_wand(at_bound, bound, [&](DocId, Score) { return bound; }).empty());

  // The first doc offered raises the threshold beyond every bound: nothing more comes.
  Terms raised = open_terms(index, words);
  const auto reported = run_block_wand(raised, kLowestScore, [](DocId, Score) {
    return std::numeric_limits<Score>::infinity();
  });
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported.front().doc, raised.summed.begin()->first);  // the first pivot is the first doc
}

TEST(BlockWand, SurvivesScorersThatRunOutOnTheWay) {
  // Rare words run out long before frequent ones, in both orders of the list, and an empty
  // list reports nothing.
  const RandomIndex index = testing::open_random_index({.seed = 9, .segment_docs = {3000}, .vocabulary = 40});
  for (const auto& words : std::vector<std::vector<std::string>>{{"w39", "w0", "w38"}, {"w0", "w37", "w1", "w36"}}) {
    Terms terms = open_terms(index, words);
    std::vector<Hit> everything;
    run_block_wand(terms, kLowestScore, [&](DocId doc, Score score) {
      everything.push_back({doc, score});
      return kLowestScore;
    });
    ASSERT_EQ(everything.size(), terms.summed.size());
    auto expected = terms.summed.begin();
    for (const Hit& hit : everything) {
      EXPECT_EQ(hit.doc, expected->first);
      EXPECT_TRUE(near(hit.score, expected->second));
      ++expected;
    }
  }
  std::vector<TermScorer> none;
  EXPECT_TRUE(block_wand(none, kLowestScore, [](DocId, Score) { return kLowestScore; }).has_value());
}

TEST(BlockWand, PostingsBeyondMaxDocFailThePruningPass) {
  // The postings name docs up to 1499 while the segment claims 1000 (more than either word's
  // doc count): the pass ends with the damage, after offering only docs the segment has.
  Field body = 0;
  const kit::IndexInput input = testing::random_index_input({.seed = 5}, body);
  auto searcher = testing::open_searcher_from_files(
      testing::with_claimed_max_doc(testing::build_kit_files(input), 1500, 1000));
  ASSERT_TRUE(searcher.has_value()) << searcher.error().message();
  std::vector<BooleanClause> clauses;
  clauses.push_back({Occurrence::Should, testing::term_query(body, "w4")});
  clauses.push_back({Occurrence::Should, testing::term_query(body, "w5")});
  const WeightBox weight = testing::compile_scoring(BooleanQuery(std::move(clauses)), *searcher);
  std::size_t offered = 0;
  const auto outcome = weight->for_each_pruning(kLowestScore, searcher->segment_reader(0), [&](DocId doc, Score) {
    EXPECT_LT(doc, 1000u);
    ++offered;
    return kLowestScore;
  });
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().kind(), EngineError::Kind::DataCorruption);
  EXPECT_GT(offered, 0u);
}

}  // namespace
}  // namespace orvalin
