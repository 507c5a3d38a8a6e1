// The engine against the brute-force scorer on random indexes: the same matches with the same
// scores, the same best hits through the top-N collector, explanations whose values are the
// scores, and counts of the alive matches.
#include <gtest/gtest.h>

#include "base/algorithm/stable_order.h"
#include "engine/query/scoring_context.h"
#include "tests/engine/differential/engine_under_test.h"
#include "tests/engine/differential/hit_comparison.h"

namespace orvalin::testing {
namespace {

constexpr std::uint64_t kSeeds[] = {1, 2, 3, 4, 5};
constexpr std::uint32_t kTopNs[] = {1, 7, 100};

// Scores of one term, and of wrappers around it, come from one formula on both sides and agree
// to the bit; sums of several terms agree within the tolerance of their order.
enum class Agreement { Bitwise, WithinTolerance };

std::size_t alive_count(const Bm25Reference& reference, const RefQuery& query) {
  std::size_t count = 0;
  for (std::uint32_t s = 0; s < reference.corpus().segments.size(); ++s) {
    for (const RefHit& hit : reference.segment_matches(query, s, Bm25Reference::Walk::Scorer)) {
      count += reference.corpus().segments[s].deleted.contains(hit.doc) ? 0 : 1;
    }
  }
  return count;
}

std::map<std::pair<std::uint32_t, std::uint32_t>, float> scores_by_doc(const std::vector<std::vector<RefHit>>& all) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, float> scores;
  for (const auto& segment : all) {
    for (const RefHit& hit : segment) scores[{hit.segment, hit.doc}] = hit.score;
  }
  return scores;
}

// Every check of one query; failures name the query through the caller's trace.
void expect_engine_agrees(const OpenedIndex& opened, const Bm25Reference& reference, const RefQuery& ref_query,
                          Agreement agreement) {
  const Searcher& searcher = opened.searcher;
  const QueryBox query = engine_query(ref_query);
  ASSERT_TRUE(query);
  const auto weight = query->weight(ScoringContext::enabled(searcher));
  ASSERT_TRUE(weight.has_value()) << weight.error().message();

  std::vector<std::vector<RefHit>> expected_matches;
  for (std::uint32_t s = 0; s < searcher.segment_readers().size(); ++s) {
    const auto matches = engine_matches(**weight, searcher, s);
    ASSERT_TRUE(matches.has_value()) << matches.error().message();
    expected_matches.push_back(reference.segment_matches(ref_query, s));
    if (agreement == Agreement::Bitwise) {
      ASSERT_EQ(*matches, expected_matches.back()) << "segment " << s;
    } else {
      ASSERT_TRUE(same_matches(*matches, expected_matches.back())) << "segment " << s;
    }
    // Every 13th match is explained: building a tree per doc reopens the postings.
    for (std::size_t i = 0; i < matches->size(); i += 13) {
      const RefHit& hit = (*matches)[i];
      const auto explanation = (*weight)->explain(searcher.segment_reader(s), hit.doc);
      ASSERT_TRUE(explanation.has_value()) << explanation.error().message();
      EXPECT_TRUE(scores_match(explanation->value(), hit.score))
          << "doc " << hit.doc << " explained as " << explanation->value() << ", scored " << hit.score;
    }
  }
  const auto all_scores = scores_by_doc(expected_matches);
  for (const std::uint32_t n : kTopNs) {
    const auto top = engine_top_n(**weight, searcher, n);
    ASSERT_TRUE(top.has_value()) << top.error().message();
    if (agreement == Agreement::Bitwise) {
      EXPECT_EQ(*top, reference.top_n(ref_query, n)) << "top " << n;
    } else {
      EXPECT_TRUE(same_top_n(*top, reference.top_n(ref_query, n), all_scores)) << "top " << n;
    }
  }
  const auto count = query->count(searcher);
  ASSERT_TRUE(count.has_value()) << count.error().message();
  EXPECT_EQ(*count, alive_count(reference, ref_query));
}

std::vector<RefQuery> every_term(const RandomIndex& index) {
  std::vector<RefQuery> queries;
  for (std::uint32_t field = 0; field < kRandomFieldCount; ++field) {
    for (const bool read_freqs : {true, false}) {
      for (const std::string& word : index.vocabulary) queries.push_back(RefQuery::term(field, word, read_freqs));
      queries.push_back(RefQuery::term(field, kAbsentWord, read_freqs));
    }
  }
  return queries;
}

// A random term inside one to three boosts and constant scores.
RefQuery wrapped_term(SeededDraw& draw, const RandomIndex& index) {
  RefQuery query = RefQuery::term(draw.chance(70) ? kRandomBody : kRandomTitle,
                                  index.vocabulary[draw.skewed(static_cast<std::uint32_t>(index.vocabulary.size()))]);
  static constexpr float kFactors[] = {0.5f, 1.5f, 2.0f, 3.0f, 0.0f, 0.1f};
  for (std::uint32_t layers = 1 + draw.below(3); layers > 0; --layers) {
    const float factor = kFactors[draw.below(6)];
    query = draw.chance(75) ? RefQuery::boost(std::move(query), factor) : RefQuery::constant(std::move(query), factor);
  }
  return query;
}

std::string trace_of(const RefQuery& query) {
  const QueryBox engine = engine_query(query);
  if (!engine) return "(no engine query)";
  return query_debug_text(*engine).value_or("(no debug text)");
}

// Calls `check(opened, reference, query)` for `count` queries that `make(draw, index)` draws on
// the random index of each seed, the draw seeded with seed * `salt`; failures name the seed and
// the query.
template <class Make, class Check>
void for_each_drawn_query(std::uint64_t salt, int count, Make make, Check check) {
  for (const std::uint64_t seed : kSeeds) {
    SCOPED_TRACE(seed);
    const auto opened = open_random_index(seed);
    ASSERT_TRUE(opened);
    const Bm25Reference reference(opened->random.corpus);
    SeededDraw draw(seed * salt);
    for (int i = 0; i < count; ++i) {
      const RefQuery query = make(draw, opened->random);
      SCOPED_TRACE(trace_of(query));
      check(*opened, reference, query);
    }
  }
}

TEST(QueryDifferential, TermQueriesScoreBitForBitAsTheFormula) {
  for (const std::uint64_t seed : kSeeds) {
    SCOPED_TRACE(seed);
    const auto opened = open_random_index(seed);
    ASSERT_TRUE(opened);
    const Bm25Reference reference(opened->random.corpus);
    for (const RefQuery& term : every_term(opened->random)) {
      SCOPED_TRACE(trace_of(term));
      expect_engine_agrees(*opened, reference, term, Agreement::Bitwise);
    }
  }
}

TEST(QueryDifferential, BoostsAndConstantScoresAroundTermsScoreBitForBit) {
  for_each_drawn_query(7919, 60, wrapped_term,
                       [](const OpenedIndex& opened, const Bm25Reference& reference, const RefQuery& query) {
                         expect_engine_agrees(opened, reference, query, Agreement::Bitwise);
                       });
}

TEST(QueryDifferential, RandomBooleanTreesMatchTheBruteForceScorer) {
  for_each_drawn_query(
      104729, 80, [](SeededDraw& draw, const RandomIndex& index) { return random_query(draw, index, 3); },
      [](const OpenedIndex& opened, const Bm25Reference& reference, const RefQuery& query) {
        expect_engine_agrees(opened, reference, query, Agreement::WithinTolerance);
      });
}

// Compiled with scoring off, terms held by every doc of a segment match as all docs, boosts and
// constant scores drop away, and the planner takes its unscored paths: still the same docs.
TEST(QueryDifferential, UnscoredWalksMatchTheSameDocs) {
  for_each_drawn_query(
      32452843, 80, [](SeededDraw& draw, const RandomIndex& index) { return random_query(draw, index, 3); },
      [](const OpenedIndex& opened, const Bm25Reference& reference, const RefQuery& ref_query) {
        const Searcher& searcher = opened.searcher;
        const QueryBox query = engine_query(ref_query);
        const auto weight = query->weight(ScoringContext::disabled(searcher.schema(), searcher));
        ASSERT_TRUE(weight.has_value()) << weight.error().message();
        for (std::uint32_t s = 0; s < searcher.segment_readers().size(); ++s) {
          std::vector<std::uint32_t> docs;
          const auto walked =
              (*weight)->for_each_no_score(searcher.segment_reader(s), [&](std::span<const DocId> batch) {
                docs.insert(docs.end(), batch.begin(), batch.end());
              });
          ASSERT_TRUE(walked.has_value()) << walked.error().message();
          std::vector<std::uint32_t> expected;
          for (const RefHit& hit : reference.segment_matches(ref_query, s, Bm25Reference::Walk::Unscored)) {
            expected.push_back(hit.doc);
          }
          EXPECT_EQ(docs, expected) << "segment " << s;
        }
      });
}

// The collector's pruning walk (block-max WAND for these disjunctions) against every match
// scored and sorted: the same best hits.
TEST(QueryDifferential, PrunedBestHitsEqualExhaustiveBestHits) {
  for_each_drawn_query(
      15485863, 60, random_disjunction, [](const OpenedIndex& opened, const Bm25Reference&, const RefQuery& ref_query) {
        const Searcher& searcher = opened.searcher;
        const QueryBox query = engine_query(ref_query);
        const auto weight = query->weight(ScoringContext::enabled(searcher));
        ASSERT_TRUE(weight.has_value()) << weight.error().message();

        std::vector<std::vector<RefHit>> matches;
        std::vector<RefHit> alive;
        for (std::uint32_t s = 0; s < searcher.segment_readers().size(); ++s) {
          auto segment = engine_matches(**weight, searcher, s);
          ASSERT_TRUE(segment.has_value()) << segment.error().message();
          for (const RefHit& hit : *segment) {
            if (searcher.segment_reader(s).is_alive(hit.doc)) alive.push_back(hit);
          }
          matches.push_back(std::move(*segment));
        }
        tolvaran::stable_order(alive, [](const RefHit& a, const RefHit& b) { return a.score > b.score; });
        const auto all_scores = scores_by_doc(matches);
        for (const std::uint32_t n : kTopNs) {
          const auto pruned = engine_top_n(**weight, searcher, n);
          ASSERT_TRUE(pruned.has_value()) << pruned.error().message();
          const std::vector<RefHit> exhaustive(alive.begin(),
                                               alive.begin() + std::min<std::size_t>(n, alive.size()));
          EXPECT_TRUE(same_top_n(*pruned, exhaustive, all_scores)) << "top " << n;
        }
      });
}

}  // namespace
}  // namespace orvalin::testing
