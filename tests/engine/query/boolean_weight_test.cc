// Boolean queries over a small index whose docs hold known words: what each shape of clauses
// matches and scores, with scoring on and off, through every loop of the weight.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/query/boolean_query/boolean_query.h"
#include "tests/engine/query/boolean_fixture.h"
#include "tests/engine/query/query_fixture.h"

namespace orvalin {
namespace {

using testing::kLowestScore;
using Docs = std::vector<DocId>;

// "every" is in every doc; "none" in no doc.
const std::vector<std::string> kDocs = {
    "every a b",    // 0
    "every a",      // 1
    "every b c",    // 2
    "every c",      // 3
    "every a c",    // 4
    "every a b c",  // 5
    "every d",      // 6
    "every b",      // 7
};

// The one-segment index most tests here share. No doc has text in `note`; it is there so that a
// clause on it fails to compile.
struct SmallIndex {
  Searcher searcher;
  Field body;
  Field note;  // not indexed
};

SmallIndex open_small_index() {
  SchemaBuilder builder;
  TextOptions indexed;
  indexed.indexing = TextFieldIndexing{RecordOption::WithFreqs, true, TokenizerName("default")};
  // Body is added before note, which makes it field 0, the number the debug text test expects.
  const Field body = *build_schema(builder, FieldEntry{"body", FieldType::str(indexed)});
  const Field note = *build_schema(builder, FieldEntry{"note", FieldType::str(TextOptions{})});
  kit::IndexInput input;
  input.schema = builder.build();
  kit::SegmentInput segment;
  // Docs are added in the order of kDocs to a single segment, so a position in that list is the
  // doc id used in all expectations.
  for (const std::string& text : kDocs) segment.documents.push_back(kit::Document().add_text(body, text));
  input.segments = {segment};
  auto searcher = testing::open_kit_searcher(input);
  EXPECT_TRUE(searcher.has_value()) << searcher.error().message();
  return SmallIndex{std::move(*searcher), body, note};
}

// "+a" Must, "-a" MustNot, "a" Should.
BooleanQuery parse(const SmallIndex& index, const std::vector<std::string>& clauses, std::size_t minimum = 0) {
  // A leading sign picks the occurrence and is cut off, so "-b" becomes MustNot over "b"; a bare
  // word stays Should. `minimum` goes to the query unchanged as the number of Should clauses a doc
  // must match.
  std::vector<BooleanClause> subqueries;
  for (const std::string& clause : clauses) {
    Occurrence occur = Occurrence::Should;
    std::string word = clause;
    if (clause[0] == '+' || clause[0] == '-') {
      occur = clause[0] == '+' ? Occurrence::Must : Occurrence::MustNot;
      word = clause.substr(1);
    }
    subqueries.push_back({occur, testing::term_query(index.body, word)});
  }
  return BooleanQuery(std::move(subqueries), minimum);
}

// What five ways of running one weight gave. They are kept apart because the loops may plan the
// query differently from the scorer, and a test can then tell which one went wrong.
struct Walks {
  Docs scorer, for_each, no_score, pruning;
  std::uint32_t count = 0;
};

// Each way starts afresh from the weight, so none depends on where another stopped.
Walks walk(const Weight& weight, const SegmentReader& reader) {
  Walks walks;
  auto scorer = weight.scorer(reader, 1.0f);
  EXPECT_TRUE(scorer.has_value());
  // A new scorer already stands on its first doc, or on TERMINATED when nothing matches. Calling
  // advance() before reading doc() would lose that first doc.
  for (DocId d = (*scorer)->doc(); d != TERMINATED; d = (*scorer)->advance()) walks.scorer.push_back(d);
  EXPECT_TRUE(weight.for_each(reader, [&](DocId d, Score) { walks.for_each.push_back(d); }).has_value());
  EXPECT_TRUE(weight
                  .for_each_no_score(reader, [&](std::span<const DocId> docs) {
                    // This loop hands over docs in batches and not one by one, so each batch is
                    // appended to those before it.
                    walks.no_score.insert(walks.no_score.end(), docs.begin(), docs.end());
                  })
                  .has_value());
  EXPECT_TRUE(weight
                  .for_each_pruning(kLowestScore, reader,
                                    [&](DocId d, Score) {
                                      walks.pruning.push_back(d);
                                      // Returning the lowest score keeps the threshold from
                                      // rising, so the pruning loop has no ground to skip a doc
                                      // and must report the same docs as the others.
                                      return kLowestScore;
                                    })
                  .has_value());
  walks.count = *weight.count(reader);
  return walks;
}

TEST(BooleanWeight, MatchesWhatEachShapeOfClausesAsks) {
  struct Case {
    std::vector<std::string> clauses;
    std::size_t minimum;
    Docs scoring_on;
    Docs scoring_off;  // where scoring off differs only by the planner's cheaper paths
  };
  const Docs all = {0, 1, 2, 3, 4, 5, 6, 7};
  // Only MustNot clauses match nothing. Should clauses are optional beside a Must unless a minimum
  // is set: "+c a b" with minimum 1 starts from docs 2, 3, 4, 5 and loses 3, which has neither a
  // nor b. Three Should clauses with minimum 2 keep docs 0, 2, 4 and 5, and minimum 4 is out of
  // reach. A Must on "none" empties the result, while a Should on it changes nothing.
  const std::vector<Case> cases = {
      {{}, 0, {}, {}},
      {{"-a"}, 0, {}, {}},
      {{"-a", "-b"}, 0, {}, {}},
      {{"a", "b"}, 0, {0, 1, 2, 4, 5, 7}, {0, 1, 2, 4, 5, 7}},
      {{"+a", "b"}, 0, {0, 1, 4, 5}, {0, 1, 4, 5}},
      {{"+a", "+b"}, 0, {0, 5}, {0, 5}},
      {{"+a", "-b"}, 0, {1, 4}, {1, 4}},
      {{"+a", "-b", "-c"}, 0, {1}, {1}},
      {{"a", "b", "-c"}, 0, {0, 1, 7}, {0, 1, 7}},
      {{"a", "b", "c"}, 2, {0, 2, 4, 5}, {0, 2, 4, 5}},
      {{"a", "b", "c"}, 3, {5}, {5}},
      {{"a", "b", "c"}, 4, {}, {}},
      {{"+c", "a", "b"}, 1, {2, 4, 5}, {2, 4, 5}},
      {{"+c", "a", "b", "d"}, 2, {5}, {5}},
      {{"+none", "a"}, 0, {}, {}},
      {{"none", "a"}, 0, {0, 1, 4, 5}, {0, 1, 4, 5}},
      // "every" is a term scorer with scoring on and matches every doc without postings off.
      {{"every", "a"}, 2, {0, 1, 4, 5}, {0, 1, 4, 5}},
      {{"every", "every"}, 0, all, all},
      {{"every", "a"}, 0, all, all},
      {{"+every", "a"}, 0, all, all},
      {{"-every", "a"}, 0, {}, {}},
      {{"+every", "-d", "-b"}, 0, {1, 3, 4}, {1, 3, 4}},
  };
  const SmallIndex index = open_small_index();
  const SegmentReader& reader = index.searcher.segment_reader(0);
  for (const Case& c : cases) {
    const BooleanQuery query = parse(index, c.clauses, c.minimum);
    for (bool scoring : {true, false}) {
      SCOPED_TRACE(*query_debug_text(query) + (scoring ? " scoring" : " not scoring"));
      const WeightBox weight = scoring ? testing::compile_scoring(query, index.searcher)
                                       : testing::compile_not_scoring(query, index.searcher);
      const Walks walks = walk(*weight, reader);
      // In every row the two lists are equal: the planner may take another path without scoring,
      // but it may not change which docs match.
      const Docs& expected = scoring ? c.scoring_on : c.scoring_off;
      EXPECT_EQ(walks.scorer, expected);
      EXPECT_EQ(walks.for_each, expected);
      EXPECT_EQ(walks.no_score, expected);
      EXPECT_EQ(walks.pruning, expected);
      EXPECT_EQ(walks.count, expected.size());
    }
  }
}

TEST(BooleanWeight, ALoneClauseIsItsOwnScorerButTheLoopsPlanIt) {
  // One Should clause under a minimum of 2: the scorer (and so count) is the clause's own,
  // while the loops plan the query, which cannot reach the minimum.
  const SmallIndex index = open_small_index();
  const SegmentReader& reader = index.searcher.segment_reader(0);
  const BooleanQuery query = parse(index, {"a"}, 2);
  // The split between scorer and loops must be the same in both modes. A change that makes them
  // agree has to change these expectations too.
  for (bool scoring : {true, false}) {
    const WeightBox weight = scoring ? testing::compile_scoring(query, index.searcher)
                                     : testing::compile_not_scoring(query, index.searcher);
    const Walks walks = walk(*weight, reader);
    EXPECT_EQ(walks.scorer, (Docs{0, 1, 4, 5}));
    EXPECT_EQ(walks.count, 4u);
    EXPECT_EQ(walks.for_each, Docs{});
    EXPECT_EQ(walks.no_score, Docs{});
    EXPECT_EQ(walks.pruning, Docs{});
  }
}

TEST(BooleanWeight, ScoresAddTheClausesThatMatch) {
  const SmallIndex index = open_small_index();
  const SegmentReader& reader = index.searcher.segment_reader(0);
  // Runs the word alone over the same index, so its scores rest on the same statistics as inside
  // the boolean query. The query and weight are temporaries that live until the end of the full
  // expression, long enough for the walk.
  auto term_scores = [&](const std::string& word) {
    return testing::for_each_scores(*testing::compile_scoring(*testing::term_query(index.body, word), index.searcher),
                                    reader);
  };
  const auto a = term_scores("a"), b = term_scores("b"), every = term_scores("every");
  // `d` must be in x, or at() throws; a doc missing from y adds nothing. Doc 0 holds a and b and
  // gets both scores, doc 1 gets that of a alone.
  auto plus = [](const std::map<DocId, Score>& x, const std::map<DocId, Score>& y, DocId d) {
    return x.at(d) + (y.count(d) ? y.at(d) : 0.0f);
  };

  // Must with Should: the required docs, the optional score added where it matches.
  const WeightBox must_should = testing::compile_scoring(parse(index, {"+a", "b"}), index.searcher);
  std::map<DocId, Score> expected;
  // Going over the docs of a leaves out docs 2 and 7, which match b but lack the required a.
  for (const auto& [d, s] : a) expected[d] = plus(a, b, d);
  // The maps compare floats exactly. That works because at most two scores are added per doc, and
  // their sum is the same in either order.
  EXPECT_EQ(testing::for_each_scores(*must_should, reader), expected);

  // A plain disjunction, through its union and through block-max WAND.
  const WeightBox either = testing::compile_scoring(parse(index, {"a", "b"}), index.searcher);
  expected.clear();
  for (const auto& [d, s] : a) expected[d] = plus(a, b, d);
  // emplace leaves existing keys alone, so docs 0 and 5 keep the sum set above, and docs 2 and 7
  // come in with the score of b.
  for (const auto& [d, s] : b) expected.emplace(d, s);
  EXPECT_EQ(testing::for_each_scores(*either, reader), expected);
  std::map<DocId, Score> pruned;
  ASSERT_TRUE(either
                  ->for_each_pruning(kLowestScore, reader,
                                     [&](DocId d, Score s) {
                                       pruned[d] = s;
                                       return kLowestScore;
                                     })
                  .has_value());
  EXPECT_EQ(pruned, expected);

  // Scoring off: every doc scores 1.
  const WeightBox off = testing::compile_not_scoring(parse(index, {"+a", "b"}), index.searcher);
  // Doc 0 matches both clauses and still scores 1, not 2: without scoring nothing is added up.
  for (const auto& [d, s] : testing::for_each_scores(*off, reader)) EXPECT_EQ(s, 1.0f) << d;
  (void)every;
}

TEST(BooleanWeight, ExplainsTheScorerScoreWithTheClausesThatExplainTheDoc) {
  const SmallIndex index = open_small_index();
  const SegmentReader& reader = index.searcher.segment_reader(0);
  const BooleanQuery query = parse(index, {"+a", "c", "-b"});
  const WeightBox weight = testing::compile_scoring(query, index.searcher);
  // The scores of the normal walk are the reference: an explanation must give the very value the
  // query gives the doc.
  const std::map<DocId, Score> scores = testing::for_each_scores(*weight, reader);

  const auto with_both = weight->explain(reader, 4);  // a and c
  ASSERT_TRUE(with_both.has_value()) << with_both.error().message();
  EXPECT_EQ(with_both->description(), "BooleanClause. sum of ...");
  EXPECT_EQ(with_both->value(), scores.at(4));
  ASSERT_TRUE(with_both->details().has_value());
  EXPECT_EQ(with_both->details()->size(), 2u);  // the MustNot clause is left out

  // Doc 1 matches because c is only a Should clause. That clause is dropped from the details and
  // does not make the whole explanation fail.
  const auto only_a = weight->explain(reader, 1);  // c cannot explain doc 1
  ASSERT_TRUE(only_a.has_value());
  EXPECT_EQ(only_a->details()->size(), 1u);
  EXPECT_EQ(only_a->value(), scores.at(1));

  // A doc that the query does not match gives an error naming it, not an explanation with value 0.
  for (DocId unmatched : {0u, 5u, 6u}) {  // b excludes 0 and 5; 6 lacks a
    const auto refused = weight->explain(reader, unmatched);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(),
              "An invalid argument was passed: 'Document #(" + std::to_string(unmatched) + ") does not match'");
  }

  // Without scoring, the explanation of a matching doc is one fixed node of value 1, with no
  // details per clause.
  const auto off = testing::compile_not_scoring(query, index.searcher)->explain(reader, 4);
  ASSERT_TRUE(off.has_value());
  EXPECT_EQ(*off, Explanation("BooleanQuery with no scoring", 1.0f));
}

TEST(BooleanQuery, DebugTextCloneTermsAndClauseFailures) {
  const SmallIndex index = open_small_index();
  const BooleanQuery query = parse(index, {"+a", "-b", "c"}, 1);
  const std::string text =
      "BooleanQuery { subqueries: [(Must, TermQuery(Term(field=0, type=Str, \"a\"))), "
      "(MustNot, TermQuery(Term(field=0, type=Str, \"b\"))), (Should, TermQuery(Term(field=0, type=Str, \"c\")))], "
      "minimum_number_should_match: 1 }";
  EXPECT_EQ(query_debug_text(query), text);
  // The clone must carry the clauses, their order and the minimum, all of which show in the text.
  EXPECT_EQ(query_debug_text(*query.box_clone()), text);
  EXPECT_EQ(query_debug_text(BooleanQuery({})), "BooleanQuery { subqueries: [], minimum_number_should_match: 0 }");

  std::vector<std::string> terms;
  query.query_terms([&](const Term& term, bool positions) {
    EXPECT_FALSE(positions);
    terms.push_back(std::string(term_key_bytes(term).begin(), term_key_bytes(term).end()));
  });
  // Terms come in clause order, and that of the MustNot clause is among them although it never
  // adds to a score.
  EXPECT_EQ(terms, (std::vector<std::string>{"a", "b", "c"}));

  // A clause that cannot be compiled fails the whole query with its own error.
  std::vector<BooleanClause> clauses;
  // The first clause compiles, so the error can come only from the second, whose field has no
  // index.
  clauses.push_back({Occurrence::Should, testing::term_query(index.body, "a")});
  clauses.push_back({Occurrence::Must, testing::term_query(index.note, "a")});
  const auto failed = BooleanQuery(std::move(clauses)).weight(ScoringContext::enabled(index.searcher));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "Schema error: 'Field \"note\" is not indexed.'");
}

TEST(BooleanWeight, PruningKeepsTheExhaustiveTopNOverSegments) {
  // Disjunctions go through block-max WAND, other shapes through the plain loop; both must keep
  // what the exhaustive walk of the same weight keeps.
  const testing::RandomIndex index =
      testing::open_random_index({.seed = 11, .segment_docs = {1300, 700}, .vocabulary = 8});
  // Each shape has at most two clauses that score. With a third, the order of adding could change
  // the last bits of a sum, and the exact comparison below could fail.
  const std::vector<std::vector<std::string>> shapes = {
      {"w0", "w2"}, {"w1", "w6"}, {"+w0", "w3"}, {"w0", "w1", "-w2"}, {"+w1", "+w2"}};
  for (const auto& clauses : shapes) {
    std::vector<BooleanClause> subqueries;
    for (const std::string& clause : clauses) {
      const bool must = clause[0] == '+', must_not = clause[0] == '-';
      // The substr offset is 1 when there is a sign and 0 otherwise: "-w2" gives "w2", and "w0"
      // stays whole.
      subqueries.push_back({must ? Occurrence::Must : must_not ? Occurrence::MustNot : Occurrence::Should,
                            testing::term_query(index.body, clause.substr(must || must_not ? 1 : 0))});
    }
    const BooleanQuery query(std::move(subqueries));
    const WeightBox weight = testing::compile_scoring(query, index.searcher);
    // The bound must match the number of entries in segment_docs above.
    for (std::uint32_t ord = 0; ord < 2; ++ord) {
      const SegmentReader& reader = index.searcher.segment_reader(ord);
      for (std::size_t n : {1u, 10u}) {
        // A new collector for each segment and size, because doc ids start again in each segment
        // and a threshold carried over would prune hits that belong here.
        testing::TopN top(n);
        ASSERT_TRUE(
            weight->for_each_pruning(kLowestScore, reader, [&](DocId d, Score s) { return top.push(d, s); }).has_value());
        // Ties are settled alike on both sides: docs come in increasing order, so a later doc that
        // only equals the worst kept score would rank behind it, and skipping it loses nothing.
        EXPECT_EQ(top.sorted(), testing::exhaustive_top_n(testing::for_each_scores(*weight, reader), n))
            << *query_debug_text(query) << " in segment " << ord << ", top " << n;
      }
    }
  }
}

}  // namespace
}  // namespace orvalin
