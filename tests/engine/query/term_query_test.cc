// Term queries over small indexes written by the kit: BM25 scores, the scoring-off paths,
// counts, block-max pruning, and postings that name docs the segment does not have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/query/all_scorer.h"
#include "engine/query/empty_scorer.h"
#include "engine/query/term_query.h"
#include "tests/engine/query/query_fixture.h"

namespace orvalin {
namespace {

using testing::open_kit_searcher;

using testing::compile;
using testing::Fields;
using testing::scores_of;
using testing::spread_input;

// With one doc holding the term out of one, idf is ln(1 + 0.5 / 1.5) = 0.28768, and the weight is
// idf times 2.2, or 0.63290. The length equals the average, so the norm is 1.2 * (0.25 + 0.75) =
// 1.2 and a single occurrence contributes 1 / (1 + 1.2) of the weight.
TEST(Bm25Weight, OneDocOneTerm) {
  // The arguments are the number of docs holding the term, the number of all docs and the average
  // field length.
  const auto weight = Bm25Weight::for_one_term(1, 1, 1.0f);
  ASSERT_TRUE(weight.has_value());
  EXPECT_NEAR(weight->idf_explanation()->value(), 0.28768f, 1e-5);  // ln(4/3)
  EXPECT_NEAR(weight->weight(), 0.63290f, 1e-5);
  EXPECT_EQ(weight->norm_cache()[1], 1.2f);
  // The first argument of score is the fieldnorm id, the second the term frequency.
  EXPECT_EQ(weight->score(1, 1), (1.0f / 2.2f) * weight->weight());
  const Explanation& idf = *weight->idf_explanation();
  EXPECT_EQ(idf.description(), "idf, computed as log(1 + (N - n + 0.5) / (n + 0.5))");
  ASSERT_EQ(idf.details()->size(), 2u);
  EXPECT_EQ((*idf.details())[0].description(), "n, number of docs containing this term");
  EXPECT_EQ((*idf.details())[1].description(), "N, total number of docs");
}

// Three docs with the term out of two would make N - n + 0.5 negative and with it the idf, so the
// counts are reported as corrupt data instead of being scored.
TEST(Bm25Weight, RefusesADocFrequencyAboveTheDocCount) {
  const auto weight = Bm25Weight::for_one_term(3, 2, 1.0f);
  ASSERT_FALSE(weight.has_value());
  EXPECT_EQ(weight.error().kind(), EngineError::Kind::DataCorruption);
}

// The unscored weight is 2.2, which cancels the 1 / 2.2 that one occurrence in a field of length
// one yields; the score is therefore exactly 1, and a boost scales it directly.
TEST(Bm25Weight, UnscoredDocsScoreOneAndBoostsMultiply) {
  const Bm25Weight unscored = Bm25Weight::without_scoring();
  EXPECT_EQ(unscored.score(1, 1), 1.0f);
  EXPECT_EQ(unscored.idf_explanation()->description(), "<no score>");
  EXPECT_EQ(unscored.boost_by(1.0f).weight(), 2.2f);
  EXPECT_EQ(unscored.boost_by(0.0f).score(1, 1), 0.0f);
  EXPECT_EQ(unscored.boost_by(2.0f).weight(), 2.2f * 2.0f);
  // NaN compares unequal even to itself, so an equality check could not pass here.
  EXPECT_TRUE(std::isnan(unscored.boost_by(NAN).weight()));
  // The shared cache is not copied.
  EXPECT_EQ(unscored.boost_by(3.0f).shared_norm_cache(), unscored.shared_norm_cache());
}

// Scores from a walk of the weight, from a boosted scorer and from a field with positions are held
// against each other, and one of them against BM25 worked out by hand.
TEST(TermQuery, ScoresEveryPathAlike) {
  Fields fields{};
  auto searcher = open_kit_searcher(spread_input(fields, 300));
  ASSERT_TRUE(searcher.has_value()) << searcher.error().message();
  const SegmentReader& reader = searcher->segment_reader(0);
  const TermQuery query(make_text_term(fields.body, "red"), RecordOption::WithFreqs);
  const WeightBox weight = compile(query, *searcher, true);
  ASSERT_NE(weight, nullptr);

  const auto scores = scores_of(*weight, reader);
  EXPECT_EQ(scores.size(), 200u);
  // Doc 1 is "every red red filler": tf 2, length 4; 200 of 300 docs hold the term.
  const auto stats = SearcherStatistics(*searcher);
  // The hand-computed score is compared for exact equality, so these three lines must stay in
  // float and keep their grouping; another order of operations could round differently.
  const float average = static_cast<float>(*stats.total_num_tokens(fields.body)) / 300.0f;
  // N - n is 300 - 200 = 100, so idf is ln(1 + 100.5 / 200.5), about 0.406.
  const float idf = std::log(1.0f + (100.0f + 0.5f) / (0.5f + 200.0f));
  // The 4 is the token count of doc 1; a field longer than the average raises the norm and so
  // lowers the score.
  const float norm = ((4.0f * 0.75f) / average + 0.25f) * 1.2f;
  EXPECT_EQ(scores.at(1), (2.0f / (norm + 2.0f)) * (idf * 2.2f));

  // The scorer, opened with a boost, scores the same docs times the boost.
  auto scorer = weight->scorer(reader, 2.0f);
  ASSERT_TRUE(scorer.has_value());
  // The cast yields null for another kind of scorer; stopping here protects the dereferences in
  // the loop.
  ASSERT_NE(kind_cast<TermScorer>(**scorer), nullptr);
  for (DocId doc = (*scorer)->doc(); doc != TERMINATED; doc = (*scorer)->advance()) {
    EXPECT_EQ((*scorer)->score(), scores.at(doc) * 2.0f) << doc;
    // The maximum already includes the boost of 2, so it is halved before being compared with the
    // unboosted scores.
    EXPECT_LE(scores.at(doc), kind_cast<TermScorer>(**scorer)->max_possible_score() / 2.0f);
  }

  // The same text in a field with positions scores alike, and its scorer keeps the positions.
  const WeightBox spoken =
      compile(TermQuery(make_text_term(fields.spoken, "red"), RecordOption::WithFreqsAndPositions), *searcher, true);
  // Both fields hold the same text, so recording positions must change neither the docs nor a
  // single score.
  EXPECT_EQ(scores_of(*spoken, reader), scores);
  auto with_positions = spoken->scorer(reader, 1.0f);
  ASSERT_TRUE(with_positions.has_value());
  EXPECT_TRUE(kind_cast<TermScorer>(**with_positions)->position_reader().has_value());

  // The query's own count compiles with scoring off.
  EXPECT_EQ(query.count(*searcher), 200u);
  EXPECT_EQ(query_debug_text(query), "TermQuery(Term(field=0, type=Str, \"red\"))");
}

// All 130 docs hold "every" while only some hold "red", so with scoring off the first term can be
// answered by running through the doc ids and the second needs its postings.
TEST(TermQuery, ScoringOffScoresOneAndServesATermOfEveryDocWithoutPostings) {
  Fields fields{};
  auto searcher = open_kit_searcher(spread_input(fields, 130));
  ASSERT_TRUE(searcher.has_value()) << searcher.error().message();
  const SegmentReader& reader = searcher->segment_reader(0);

  const WeightBox red = compile(TermQuery(make_text_term(fields.body, "red"), RecordOption::WithFreqs), *searcher, false);
  for (const auto& [doc, score] : scores_of(*red, reader)) EXPECT_EQ(score, 1.0f) << doc;

  const WeightBox every =
      compile(TermQuery(make_text_term(fields.body, "every"), RecordOption::WithFreqs), *searcher, false);
  auto scorer = every->scorer(reader, 1.0f);
  ASSERT_TRUE(scorer.has_value());
  // The replacement loses frequencies and norms, which is only acceptable because every score is 1
  // here.
  ASSERT_NE(kind_cast<AllScorer>(**scorer), nullptr);
  const auto all = scores_of(*every, reader);
  EXPECT_EQ(all.size(), 130u);
  std::vector<std::size_t> buffers;
  ASSERT_TRUE(every->for_each_no_score(reader, [&](std::span<const DocId> docs) { buffers.push_back(docs.size()); }));
  // Docs arrive in buffers of at most 64: 130 = 64 + 64 + 2, with the last one cut to the docs
  // that remain.
  EXPECT_EQ(buffers, (std::vector<std::size_t>{64, 64, 2}));
  // Pruning compares real scores with a threshold, so a weight compiled without scoring refuses
  // the call instead of reporting docs that all score the same.
  const auto pruned = every->for_each_pruning(0.0f, reader, [](DocId, Score s) { return s; });
  ASSERT_FALSE(pruned.has_value());
  EXPECT_EQ(pruned.error().message(),
            "An invalid argument was passed: 'for each pruning should only be called if scoring is enabled'");

  // A term no doc holds: an empty scorer, no buffers at all.
  const WeightBox absent =
      compile(TermQuery(make_text_term(fields.body, "blue"), RecordOption::WithFreqs), *searcher, false);
  // A term missing from the dictionary is not an error: the weight compiles and opens a scorer
  // with no docs.
  auto empty = absent->scorer(reader, 1.0f);
  ASSERT_TRUE(empty.has_value());
  EXPECT_NE(kind_cast<EmptyScorer>(**empty), nullptr);
  // The sizes of the previous run are dropped first, so that an empty vector proves the callback
  // was not called.
  buffers.clear();
  ASSERT_TRUE(absent->for_each_no_score(reader, [&](std::span<const DocId> docs) { buffers.push_back(docs.size()); }));
  EXPECT_TRUE(buffers.empty());
  EXPECT_EQ(absent->count(reader), 0u);
}

TEST(TermQuery, AFieldWithoutNormsScoresEveryDocAsLengthOne) {
  Fields fields{};
  auto searcher = open_kit_searcher(spread_input(fields, 20));
  ASSERT_TRUE(searcher.has_value()) << searcher.error().message();
  const SegmentReader& reader = searcher->segment_reader(0);
  // Guards the premise: if this field had norms, the comparison below would test something else.
  ASSERT_FALSE(reader.fieldnorm_data(fields.plain).has_value());
  const WeightBox weight =
      compile(TermQuery(make_text_term(fields.plain, "red"), RecordOption::WithFreqs), *searcher, true);
  auto scorer = weight->scorer(reader, 1.0f);
  ASSERT_TRUE(scorer.has_value());
  auto* term = kind_cast<TermScorer>(**scorer);
  ASSERT_NE(term, nullptr);
  for (DocId doc = term->doc(); doc != TERMINATED; doc = term->advance()) {
    // Id 1 is passed whatever the doc's real length, so only the term frequency can make two
    // scores differ.
    EXPECT_EQ(term->score(), term->bm25_weight().score(1, term->term_freq())) << doc;
  }
}

TEST(TermQuery, RefusesAFieldThatIsNotIndexedOrNotInTheSchema) {
  Fields fields{};
  auto searcher = open_kit_searcher(spread_input(fields, 3));
  ASSERT_TRUE(searcher.has_value()) << searcher.error().message();
  // A field that exists but is not indexed gives a schema error; a field number past the schema's
  // end gives an invalid argument. The second must be caught before the number is used to look up
  // an entry.
  const std::pair<Field, std::string> cases[] = {
      {fields.note, "Schema error: 'Field \"note\" is not indexed.'"},
      {99, "An invalid argument was passed: 'field 99 is outside the schema's 5 fields'"},
  };
  for (const auto& [field, message] : cases) {
    const TermQuery query(make_text_term(field, "red"), RecordOption::WithFreqs);
    // The check must hold in both modes and with the same message, although only scoring needs the
    // collection's statistics.
    for (bool scoring : {true, false}) {
      auto weight = query.weight(scoring ? ScoringContext::enabled(*searcher)
                                         : ScoringContext::disabled(searcher->schema(), *searcher));
      ASSERT_FALSE(weight.has_value());
      EXPECT_EQ(weight.error().message(), message);
    }
  }
}

TEST(TermQuery, CountsAliveDocs) {
  Fields fields{};
  kit::IndexInput input = spread_input(fields, 300);
  kit::SegmentInput second = input.segments[0];
  // Doc 3 does not hold "red", so four deletions take only three docs from the count: 200 - 3 =
  // 197. Subtracting the number of deleted docs would give 196.
  second.deleted_docs = {1, 2, 3, 299};  // 1, 2 and 299 hold "red"
  // Drops any id copied from the first segment, so that the two segments do not share one.
  second.segment_id.reset();
  input.segments.push_back(second);
  auto searcher = open_kit_searcher(input);
  ASSERT_TRUE(searcher.has_value()) << searcher.error().message();
  const TermQuery query(make_text_term(fields.body, "red"), RecordOption::WithFreqs);
  const WeightBox weight = compile(query, *searcher, false);
  EXPECT_EQ(weight->count(searcher->segment_reader(0)), 200u);  // from the dictionary
  EXPECT_EQ(weight->count(searcher->segment_reader(1)), 197u);
  EXPECT_EQ(query.count(*searcher), 397u);
  const TermQuery every(make_text_term(fields.body, "every"), RecordOption::WithFreqs);
  // Each doc holds "every", so here all four deletions count: 300 + 296 = 596.
  EXPECT_EQ(every.count(*searcher), 596u);  // through the all-docs scorer of each segment

  // An index without segments is valid: the count is a sum over nothing and gives 0 rather than an
  // error.
  input.segments.clear();
  auto empty = open_kit_searcher(input);
  ASSERT_TRUE(empty.has_value()) << empty.error().message();
  EXPECT_EQ(query.count(*empty), 0u);
}

// Docs reported by pruning from a fixed threshold: every doc scoring strictly above it, in doc
// order, with the scores that for_each gives, whatever blocks were skipped.
TEST(TermQuery, PruningReportsExactlyTheDocsAboveTheThreshold) {
  Fields fields{};
  auto searcher = open_kit_searcher(spread_input(fields, 1000));
  ASSERT_TRUE(searcher.has_value()) << searcher.error().message();
  const SegmentReader& reader = searcher->segment_reader(0);
  // The fields differ in what they store, such as norms, so block bounds are derived from
  // different data. Whatever the bounds rest on, pruning must not lose a doc.
  for (const Field field : {fields.body, fields.basic, fields.plain}) {
    for (const RecordOption option : {RecordOption::WithFreqs, RecordOption::Basic}) {
      const WeightBox weight = compile(TermQuery(make_text_term(field, "red"), option), *searcher, true);
      const auto all = scores_of(*weight, reader);
      std::vector<Score> sorted;
      for (const auto& [doc, score] : all) sorted.push_back(score);
      std::sort(sorted.begin(), sorted.end());
      // Zero lets every scored doc through, the middle score lets about half through or fewer, and
      // the best score lets none through, because a doc must score strictly above the threshold.
      for (const Score threshold : {0.0f, sorted[sorted.size() / 2], sorted.back()}) {
        std::map<DocId, Score> expected;
        for (const auto& [doc, score] : all) {
          if (score > threshold) expected[doc] = score;
        }
        std::map<DocId, Score> reported;
        const auto done = weight->for_each_pruning(threshold, reader, [&](DocId doc, Score score) {
          reported[doc] = score;
          // The callback's return value becomes the threshold for the docs that follow; returning
          // the same number keeps it fixed, so the expected set can be computed beforehand.
          return threshold;
        });
        ASSERT_TRUE(done.has_value()) << done.error().message();
        EXPECT_EQ(reported, expected) << "field " << field << ", option " << static_cast<int>(option)
                                      << ", threshold " << threshold;
      }
      // With a rising threshold the last doc reported has the best score.
      Score best = 0.0f;
      // Returning the score just seen raises the bar each time, so every later report is strictly
      // better and the last one is the maximum. Docs that tie with it are not reported.
      ASSERT_TRUE(weight->for_each_pruning(0.0f, reader, [&](DocId, Score score) {
        best = score;
        return score;
      }));
      EXPECT_EQ(best, sorted.back());
    }
  }
}

TEST(TermQuery, PostingsBeyondMaxDocFailTheSearch) {
  Fields fields{};
  // Doc ids up to 299 in postings; the meta claims 200 docs (in the last full block) or 280
  // (in the final partial block).
  for (const std::uint32_t claimed : {200u, 280u}) {
    auto searcher = testing::open_searcher_from_files(
        testing::with_claimed_max_doc(testing::build_kit_files(spread_input(fields, 300)), 300, claimed));
    ASSERT_TRUE(searcher.has_value()) << searcher.error().message();
    const SegmentReader& reader = searcher->segment_reader(0);
    // Confirms that the altered metadata was accepted on opening; the mismatch with the postings
    // may only show during the search.
    ASSERT_EQ(reader.max_doc(), claimed);
    const WeightBox weight =
        compile(TermQuery(make_text_term(fields.body, "red"), RecordOption::WithFreqs), *searcher, true);
    // A failed ASSERT inside a lambda leaves only the lambda, so the remaining checks of the test
    // still run.
    const auto expect_corruption = [&](const EngineResult<void>& outcome, const char* what) {
      ASSERT_FALSE(outcome.has_value()) << what;
      EXPECT_EQ(outcome.error().kind(), EngineError::Kind::DataCorruption) << what;
    };
    std::vector<DocId> seen;
    expect_corruption(weight->for_each(reader, [&](DocId doc, Score) { seen.push_back(doc); }), "for_each");
    // Docs ahead of the damage may be delivered before the error, but none at or past max_doc,
    // since callers index per-doc data by these ids.
    EXPECT_LT(seen.back(), claimed);
    // The batch form must cut its buffer before the first bad id, not hand over a whole decoded
    // block and fail afterwards.
    expect_corruption(weight->for_each_no_score(reader, [&](std::span<const DocId> docs) {
      for (DocId doc : docs) EXPECT_LT(doc, claimed);
    }),
                      "for_each_no_score");
    expect_corruption(weight->for_each_pruning(0.0f, reader, [](DocId, Score s) { return s; }), "pruning");
    // Doc 299 is in the postings but beyond the claimed size. The answer has to be corruption, not
    // an explanation and not the error for a doc that does not match.
    const auto explained = weight->explain(reader, 299);
    ASSERT_FALSE(explained.has_value());
    EXPECT_EQ(explained.error().kind(), EngineError::Kind::DataCorruption);
    const auto counted = TermQuery(make_text_term(fields.body, "red"), RecordOption::WithFreqs).count(*searcher);
    EXPECT_TRUE(counted.has_value());  // without deletions the count comes from the dictionary
  }
}

}  // namespace
}  // namespace orvalin
