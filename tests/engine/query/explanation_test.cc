// Score explanations of term, boost and constant-score weights: every value equals the score
// it explains, and the trees carry their fixed texts in their fixed order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/query/boost_query.h"
#include "engine/query/const_score_query.h"
#include "engine/query/term_query.h"
#include "tests/engine/query/query_fixture.h"

namespace orvalin {
namespace {

using testing::compile;
using testing::scores_of;

// The descriptions of a node's children, in order.
std::vector<std::string> child_texts(const Explanation& node) {
  std::vector<std::string> texts;
  // A leaf has no details, so they are tested before being read, and a leaf gives an empty list.
  if (node.details()) {
    for (const Explanation& child : *node.details()) texts.push_back(child.description());
  }
  return texts;
}

using ExplanationTest = testing::SpreadSearcherTest;

TEST_F(ExplanationTest, TermTreeValuesAreTheScores) {
  const QueryBox query = red();
  const WeightBox weight = compile(*query, *searcher_, true);
  // Compares with exact equality for each matching doc, so the explanation must do the same float
  // operations as the scorer, not merely an equivalent formula.
  for (const auto& [doc, score] : scores_of(*weight, reader())) {
    const auto explanation = weight->explain(reader(), doc);
    ASSERT_TRUE(explanation.has_value()) << explanation.error().message();
    EXPECT_EQ(explanation->value(), score) << doc;
  }

  // Doc 1 is "every red red filler": tf 2, length 4.
  const auto tree = query->explain(*searcher_, DocAddress{0, 1});
  ASSERT_TRUE(tree.has_value()) << tree.error().message();
  EXPECT_EQ(tree->description(), "TermQuery, product of...");
  EXPECT_EQ(tree->context(), std::vector<std::string>{"Term=Term(field=0, type=Str, \"red\")"});
  EXPECT_EQ(child_texts(*tree), (std::vector<std::string>{"(K1+1)", "idf, computed as log(1 + (N - n + 0.5) / (n + 0.5))",
                                                          "freq / (freq + k1 * (1 - b + b * dl / avgdl))"}));
  const auto& children = *tree->details();
  // K1 is 1.2, as the leaf under the third child shows, which makes this factor 2.2.
  EXPECT_EQ(children[0].value(), 2.2f);
  EXPECT_EQ(child_texts(children[1]),
            (std::vector<std::string>{"n, number of docs containing this term", "N, total number of docs"}));
  // 200 of the 300 docs contain "red"; these are the n and N of the idf formula.
  EXPECT_EQ((*children[1].details())[0].value(), 200.0f);
  EXPECT_EQ((*children[1].details())[1].value(), 300.0f);
  // Refers into `tree`, which has to outlive it.
  const Explanation& tf = children[2];
  EXPECT_EQ(child_texts(tf), (std::vector<std::string>{
                                 "freq, occurrences of term within document", "k1, term saturation parameter",
                                 "b, length normalization parameter", "dl, length of field",
                                 "avgdl, average length of field"}));
  std::vector<float> values;
  for (const Explanation& leaf : *tf.details()) values.push_back(leaf.value());
  // Computed from the searcher's token total instead of written as a number, so it follows the
  // fixture's texts. The division is done in float to match the explained value exactly.
  const float average = static_cast<float>(*SearcherStatistics(*searcher_).total_num_tokens(fields_.body)) / 300.0f;
  // In the order of the texts above: freq 2, k1, b, field length 4 and the average. The parent's
  // value is 2 / (2 + 1.2 * (0.25 + 0.75 * 4 / average)).
  EXPECT_EQ(values, (std::vector<float>{2.0f, 1.2f, 0.75f, 4.0f, average}));
  // Float products depend on their order, so the factors are multiplied as idf, then K1 + 1, then
  // the frequency part.
  EXPECT_EQ(tree->value(), children[1].value() * 2.2f * tf.value());
}

TEST_F(ExplanationTest, ScoringOffAndAllDocs) {
  // With scoring off, the idf node is replaced by a "<no score>" node of value 1. The other two
  // factors stay, so the tree's value is 2.2 times the frequency part and not 1.
  const WeightBox weight = compile(*red(), *searcher_, false);
  const auto tree = weight->explain(reader(), 1);
  ASSERT_TRUE(tree.has_value()) << tree.error().message();
  EXPECT_EQ((*tree->details())[1].description(), "<no score>");
  EXPECT_EQ((*tree->details())[1].value(), 1.0f);
  EXPECT_EQ(tree->value(), 2.2f * (*tree->details())[2].value());

  const WeightBox every =
      compile(TermQuery(make_text_term(fields_.body, "every"), RecordOption::WithFreqs), *searcher_, false);
  // This weight explains its docs as an AllQuery scoring 1, with no term tree beneath.
  const auto all = every->explain(reader(), 299);
  ASSERT_TRUE(all.has_value()) << all.error().message();
  EXPECT_EQ(*all, Explanation("AllQuery", 1.0f));
  // The docs are numbered 0 to 299, so 300 is the first that cannot match and gets the same error
  // as a doc without the term.
  const auto beyond = every->explain(reader(), 300);
  ASSERT_FALSE(beyond.has_value());
  EXPECT_EQ(beyond.error().message(), "An invalid argument was passed: 'Document #(300) does not match'");
}

TEST_F(ExplanationTest, UnmatchedDocsAndSegmentsFail) {
  const QueryBox query = red();
  const WeightBox weight = compile(*query, *searcher_, true);
  // Doc 0 lies below the first doc of "red"; doc 3 between two of its docs; 400 beyond them.
  for (const DocId doc : {0u, 3u, 400u}) {
    // The three docs need different answers from the postings: a start already past the target, a
    // seek that lands beyond it, and a seek that runs to the end. Each must become an error naming
    // the requested doc, not an explanation of the doc it landed on.
    const auto explained = weight->explain(reader(), doc);
    ASSERT_FALSE(explained.has_value()) << doc;
    EXPECT_EQ(explained.error().message(),
              "An invalid argument was passed: 'Document #(" + std::to_string(doc) + ") does not match'");
  }
  // A term that no doc holds still compiles to a weight; it is explain that fails.
  const auto absent = compile(TermQuery(make_text_term(fields_.body, "blue"), RecordOption::WithFreqs), *searcher_, true)
                          ->explain(reader(), 1);
  EXPECT_FALSE(absent.has_value());
  // The segment behind reader() holds all 300 docs, so segment 1 does not exist and the query must
  // refuse the address before looking for a doc.
  const auto outside = query->explain(*searcher_, DocAddress{1, 1});
  ASSERT_FALSE(outside.has_value());
  EXPECT_EQ(outside.error().kind(), EngineError::Kind::InvalidArgument);
}

TEST_F(ExplanationTest, BoostAndConstWrapTheInnerTree) {
  // The reference tree for both wrappers, made with the same scoring setting, so that the subtrees
  // can be compared whole.
  const auto inner = compile(*red(), *searcher_, true)->explain(reader(), 1);
  ASSERT_TRUE(inner.has_value());

  const BoostQuery boosted(red(), 2.0f);
  const auto boost_tree = compile(boosted, *searcher_, true)->explain(reader(), 1);
  ASSERT_TRUE(boost_tree.has_value()) << boost_tree.error().message();
  EXPECT_EQ(boost_tree->description(), "Boost x2 of ...");
  // The boost multiplies at the root alone; the inner tree below keeps its unboosted values.
  EXPECT_EQ(boost_tree->value(), inner->value() * 2.0f);
  ASSERT_EQ(boost_tree->details()->size(), 1u);
  EXPECT_EQ((*boost_tree->details())[0], *inner);

  const ConstScoreQuery constant(red(), 5.0f);
  const WeightBox const_weight = compile(constant, *searcher_, true);
  const auto const_tree = const_weight->explain(reader(), 1);
  ASSERT_TRUE(const_tree.has_value()) << const_tree.error().message();
  EXPECT_EQ(const_tree->description(), "Const");
  // The constant replaces the inner score instead of scaling it, yet the inner tree stays as the
  // single detail and shows why the doc matched.
  EXPECT_EQ(const_tree->value(), 5.0f);
  EXPECT_EQ(*const_tree->details(), std::vector<Explanation>{*inner});
  // Doc 3 does not hold "red". A constant score must not turn it into a match, so the inner
  // query's error comes through.
  const auto unmatched = const_weight->explain(reader(), 3);
  ASSERT_FALSE(unmatched.has_value());
  EXPECT_EQ(unmatched.error().message(), "An invalid argument was passed: 'Document #(3) does not match'");
}

}  // namespace
}  // namespace orvalin
