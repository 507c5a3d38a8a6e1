// The engine against the brute-force scorer on random indexes: the same matches with the same
// scores, the same best hits through the top-N collector, explanations whose values are the
// scores, and counts of the alive matches.
#include <gtest/gtest.h>

#include "engine/query/scoring_context.h"
#include "tests/engine/differential/engine_under_test.h"
#include "tests/engine/differential/hit_comparison.h"

namespace orvalin::testing {
namespace {

constexpr std::uint64_t kSeeds[] = {1, 2, 3, 4, 5};
constexpr std::uint32_t kTopNs[] = {1, 7, 100};

std::size_t alive_count(const Bm25Reference& reference, const RefQuery& query) {
  std::size_t count = 0;
  for (std::uint32_t s = 0; s < reference.corpus().segments.size(); ++s) {
    for (const RefHit& hit : reference.segment_matches(query, s, Bm25Reference::Walk::Scorer)) {
      count += reference.corpus().segments[s].deleted.contains(hit.doc) ? 0 : 1;
    }
  }
  return count;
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

// One term's scores come from one formula on both sides, so they agree to the bit.
TEST(QueryDifferential, TermQueriesScoreBitForBitAsTheFormula) {
  for (const std::uint64_t seed : kSeeds) {
    SCOPED_TRACE(seed);
    const auto opened = open_random_index(seed);
    ASSERT_TRUE(opened);
    const Bm25Reference reference(opened->random.corpus);
    const Searcher& searcher = opened->searcher;
    for (const RefQuery& term : every_term(opened->random)) {
      SCOPED_TRACE(term.field);
      SCOPED_TRACE(term.text);
      SCOPED_TRACE(term.read_freqs);
      const QueryBox query = engine_query(term);
      const auto weight = query->weight(ScoringContext::enabled(searcher));
      ASSERT_TRUE(weight.has_value()) << weight.error().message();
      for (std::uint32_t s = 0; s < searcher.segment_readers().size(); ++s) {
        const auto matches = engine_matches(**weight, searcher, s);
        ASSERT_TRUE(matches.has_value()) << matches.error().message();
        ASSERT_EQ(*matches, reference.segment_matches(term, s));
        // Every 13th match is explained: building a tree per doc reopens the postings.
        for (std::size_t i = 0; i < matches->size(); i += 13) {
          const auto explanation = (*weight)->explain(searcher.segment_reader(s), (*matches)[i].doc);
          ASSERT_TRUE(explanation.has_value()) << explanation.error().message();
          EXPECT_EQ(explanation->value(), (*matches)[i].score);
        }
      }
      for (const std::uint32_t n : kTopNs) {
        const auto top = engine_top_n(**weight, searcher, n);
        ASSERT_TRUE(top.has_value()) << top.error().message();
        EXPECT_EQ(*top, reference.top_n(term, n)) << "top " << n;
      }
      const auto count = query->count(searcher);
      ASSERT_TRUE(count.has_value()) << count.error().message();
      EXPECT_EQ(*count, alive_count(reference, term));
    }
  }
}

}  // namespace
}  // namespace orvalin::testing
