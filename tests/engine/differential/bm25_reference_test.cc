// The brute-force scorer on hand-checked corpora: BM25 values, boolean matching and the order
// of the best hits.
#include "tests/engine/differential/bm25_reference.h"

#include <gtest/gtest.h>

namespace orvalin::testing {
namespace {

RefDocument body(std::vector<std::string> tokens) {
  RefDocument doc;
  doc.tokens = {std::move(tokens)};
  return doc;
}

std::vector<std::uint32_t> docs_of(const std::vector<RefHit>& hits) {
  std::vector<std::uint32_t> docs;
  for (const RefHit& hit : hits) docs.push_back(hit.doc);
  return docs;
}

TEST(Bm25Reference, OneTermInOneDocument) {
  RefCorpus corpus;
  corpus.fields = {RefField{}};
  corpus.segments = {RefSegment{{body({"a"})}, {}}};
  const Bm25Reference reference(corpus);

  const RefTermWeight& w = reference.term_weight(0, "a");
  EXPECT_NEAR(w.idf, 0.28768f, 1e-5f);  // ln(1 + 0.5 / 1.5)
  EXPECT_NEAR(w.weight, 0.63290f, 1e-5f);
  EXPECT_EQ(w.average_norm, 1.0f);
  EXPECT_EQ(w.norm_cache[1], 1.2f);  // (0.75 + 0.25) × 1.2
  const auto hits = reference.segment_matches(RefQuery::term(0, "a"), 0);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].score, (1.0f / (1.2f + 1.0f)) * w.weight);
}

TEST(Bm25Reference, FrequencyAndLengthFollowTheFieldsIndexing) {
  // Doc 0 holds "a" twice in 45 tokens, whose length code stands for 44.
  std::vector<std::string> long_doc(43, "x");
  long_doc.insert(long_doc.end(), {"a", "a"});
  RefCorpus corpus;
  corpus.fields = {RefField{}, RefField{.with_freqs = false, .with_norms = false}};
  RefDocument doc0;
  doc0.tokens = {long_doc, long_doc};
  RefDocument doc1;
  doc1.tokens = {{"b"}, {"b"}};
  corpus.segments = {RefSegment{{doc0, doc1}, {}}};
  const Bm25Reference reference(corpus);

  const RefTermWeight& w = reference.term_weight(0, "a");
  EXPECT_EQ(w.num_tokens, 46u);
  EXPECT_EQ(w.average_norm, 23.0f);
  EXPECT_EQ(w.norm_cache[42], ((44.0f * 0.75f) / 23.0f + 0.25f) * 1.2f);
  const float scored = reference.segment_matches(RefQuery::term(0, "a"), 0).at(0).score;
  EXPECT_EQ(scored, (2.0f / (w.norm_cache[42] + 2.0f)) * w.weight);
  // Asked without frequencies, the same field reads tf 1.
  const float unread = reference.segment_matches(RefQuery::term(0, "a", false), 0).at(0).score;
  EXPECT_EQ(unread, (1.0f / (w.norm_cache[42] + 1.0f)) * w.weight);
  // A field without frequencies or norms reads tf 1 and length 1.
  const RefTermWeight& w1 = reference.term_weight(1, "a");
  const float plain = reference.segment_matches(RefQuery::term(1, "a"), 0).at(0).score;
  EXPECT_EQ(plain, (1.0f / (w1.norm_cache[1] + 1.0f)) * w1.weight);
}

TEST(Bm25Reference, BooleanMatching) {
  RefCorpus corpus;
  corpus.fields = {RefField{}};
  corpus.segments = {RefSegment{
      {body({"a", "b"}), body({"a"}), body({"b", "c"}), body({"c"}), body({"a", "b", "c"})}, {}}};
  const Bm25Reference reference(corpus);
  const auto a = RefQuery::term(0, "a");
  const auto b = RefQuery::term(0, "b");
  const auto c = RefQuery::term(0, "c");
  const auto should = [](RefQuery q) { return RefClause{RefOccur::Should, std::move(q)}; };
  const auto must = [](RefQuery q) { return RefClause{RefOccur::Must, std::move(q)}; };
  const auto must_not = [](RefQuery q) { return RefClause{RefOccur::MustNot, std::move(q)}; };

  struct Case {
    const char* name;
    RefQuery query;
    std::vector<std::uint32_t> docs;
  };
  const Case cases[] = {
      {"no clauses", RefQuery::boolean({}), {}},
      {"one excluded clause", RefQuery::boolean({must_not(a)}), {}},
      {"only excluded clauses", RefQuery::boolean({must_not(a), must_not(c)}), {}},
      {"should a or b", RefQuery::boolean({should(a), should(b)}), {0, 1, 2, 4}},
      {"must a, should b", RefQuery::boolean({must(a), should(b)}), {0, 1, 4}},
      {"must a, not c", RefQuery::boolean({must(a), must_not(c)}), {0, 1}},
      {"two of three", RefQuery::boolean({should(a), should(b), should(c)}, 2), {0, 2, 4}},
      {"three of three", RefQuery::boolean({should(a), should(b), should(c)}, 3), {4}},
      {"minimum out of reach", RefQuery::boolean({should(a), should(b)}, 3), {}},
      {"minimum with a required clause", RefQuery::boolean({must(c), should(a), should(b)}, 1), {2, 4}},
      {"absent optional clause", RefQuery::boolean({should(a), should(RefQuery::term(0, "z"))}), {0, 1, 4}},
      {"absent required clause", RefQuery::boolean({must(a), must(RefQuery::term(0, "z"))}), {}},
      // The search plans its own boolean: one required clause and a minimum of 1 match nothing.
      {"planned single clause", RefQuery::boolean({must(a)}, 1), {}},
      // A nested boolean of one clause is that clause: its minimum is not applied.
      {"nested single clause", RefQuery::boost(RefQuery::boolean({must(a)}, 1), 2.0f), {0, 1, 4}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(docs_of(reference.segment_matches(test.query, 0)), test.docs) << test.name;
  }
  // Through its scorer, a boolean of one clause is that clause.
  const auto single = RefQuery::boolean({must(a)}, 1);
  EXPECT_EQ(docs_of(reference.segment_matches(single, 0, Bm25Reference::Walk::Scorer)),
            (std::vector<std::uint32_t>{0, 1, 4}));
  // Compiled with scoring off, the boost drops away and the boolean under it is planned.
  EXPECT_EQ(docs_of(reference.segment_matches(RefQuery::boost(single, 2.0f), 0, Bm25Reference::Walk::Unscored)),
            std::vector<std::uint32_t>{});
  EXPECT_EQ(docs_of(reference.segment_matches(RefQuery::boost(single, 2.0f), 0)), (std::vector<std::uint32_t>{0, 1, 4}));
}

TEST(Bm25Reference, ScoresOfWrappersAndClauses) {
  RefCorpus corpus;
  corpus.fields = {RefField{}};
  corpus.segments = {RefSegment{{body({"a", "b"}), body({"a"}), body({"b"})}, {}}};
  const Bm25Reference reference(corpus);
  const auto a = RefQuery::term(0, "a");
  const auto b = RefQuery::term(0, "b");
  const auto a_scores = reference.segment_matches(a, 0);
  const auto b_scores = reference.segment_matches(b, 0);
  const RefTermWeight& wa = reference.term_weight(0, "a");

  // Boosts multiply into the term's weight, the outer one first.
  const auto boosted = reference.segment_matches(RefQuery::boost(RefQuery::boost(a, 2.0f), 3.0f), 0);
  const float tf_part = 1.0f / (wa.norm_cache[2] + 1.0f);
  EXPECT_EQ(boosted.at(0).score, tf_part * (wa.weight * (3.0f * 2.0f)));
  EXPECT_EQ(reference.segment_matches(RefQuery::boost(a, 0.0f), 0).at(1).score, 0.0f);

  // A constant score, and a boost around it.
  EXPECT_EQ(reference.segment_matches(RefQuery::constant(a, 5.0f), 0).at(1).score, 5.0f);
  EXPECT_EQ(reference.segment_matches(RefQuery::boost(RefQuery::constant(a, 5.0f), 2.0f), 0).at(1).score, 10.0f);

  // A required clause and an optional one: the optional part only where it matches.
  const auto mixed =
      reference.segment_matches(RefQuery::boolean({{RefOccur::Must, a}, {RefOccur::Should, b}}), 0);
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(mixed[0].score, a_scores[0].score + b_scores[0].score);
  EXPECT_EQ(mixed[1].score, a_scores[1].score);
}

TEST(Bm25Reference, BestHitsSkipDeletedDocsAndBreakTiesBySegmentThenDoc) {
  RefCorpus corpus;
  corpus.fields = {RefField{}};
  corpus.segments = {RefSegment{{body({"a"}), body({"a"}), body({"a"})}, {1}},
                     RefSegment{{body({"a"}), body({"b"}), body({"a"})}, {}}};
  const Bm25Reference reference(corpus);
  const auto hits = reference.top_n(RefQuery::constant(RefQuery::term(0, "a"), 1.0f), 3);
  const std::vector<RefHit> expected = {{0, 0, 1.0f}, {0, 2, 1.0f}, {1, 0, 1.0f}};
  EXPECT_EQ(hits, expected);
  // The deleted doc still counts in the statistics.
  EXPECT_EQ(reference.term_weight(0, "a").doc_freq, 5u);
  EXPECT_EQ(reference.term_weight(0, "a").num_docs, 6u);
}

}  // namespace
}  // namespace orvalin::testing
