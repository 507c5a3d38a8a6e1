/*
 * Builds indexes of random words, compiles queries over them and gives reference results to hold
 * the pruning loops against. A shape and its seed decide the documents, which the kit writes and a
 * searcher opens; queries are then compiled against that searcher with scoring on or off. One path
 * walks a weight in full into a map of scores and ranks it, the other feeds hits one at a time to
 * a collector whose return value is the next threshold. Both paths share one ranking, so their
 * lists can be compared directly.
 */
#include "tests/engine/query/boolean_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/engine/query/query_fixture.h"

namespace orvalin::testing {
namespace {

// Breaking ties by doc leaves one possible order: with equal scores, doc 5 comes before doc 9.
bool ranks_before(const Hit& a, const Hit& b) { return a.score > b.score || (a.score == b.score && a.doc < b.doc); }

}  // namespace

kit::IndexInput random_index_input(const RandomIndexShape& shape, Field& body) {
  kit::IndexInput input = one_text_field_input("body", body);

  // One generator feeds every draw below, so adding or reordering a draw changes all the documents
  // after it.
  std::mt19937 random(shape.seed);
  std::vector<double> weights;
  for (std::uint32_t k = 0; k < shape.vocabulary; ++k) weights.push_back(shape.flat ? 1.0 : 1.0 / (k + 1));
  std::discrete_distribution<std::uint32_t> word(weights.begin(), weights.end());
  std::uniform_int_distribution<std::uint32_t> length(shape.min_words, shape.max_words);
  for (std::uint32_t docs : shape.segment_docs) {
    kit::SegmentInput segment;
    for (std::uint32_t d = 0; d < docs; ++d) {
      std::string words;
      if (shape.dense_clusters && d % 1024 < 64) {
        // Both draws may give the same word, which then occurs 6 to 16 times in the doc.
        const std::string a = " w" + std::to_string(random() % 4), b = " w" + std::to_string(random() % 4);
        for (std::uint32_t n = 3 + random() % 6; n > 0; --n) words += a + b;
      } else {
        for (std::uint32_t n = length(random); n > 0; --n) words += " w" + std::to_string(word(random));
      }
      segment.documents.push_back(kit::Document().add_text(body, words));
    }
    input.segments.push_back(std::move(segment));
  }
  return input;
}

RandomIndex open_random_index(const RandomIndexShape& shape) {
  Field body = 0;
  auto searcher = open_kit_searcher(random_index_input(shape, body));
  EXPECT_TRUE(searcher.has_value()) << searcher.error().message();
  return RandomIndex{std::move(*searcher), body};
}

QueryBox term_query(Field field, const std::string& word) {
  return std::make_unique<TermQuery>(make_text_term(field, word), RecordOption::WithFreqs);
}

WeightBox compile_scoring(const Query& query, const Searcher& searcher) {
  auto weight = query.weight(ScoringContext::enabled(searcher));
  EXPECT_TRUE(weight.has_value()) << weight.error().message();
  return weight ? std::move(*weight) : nullptr;
}

WeightBox compile_not_scoring(const Query& query, const Searcher& searcher) {
  auto weight = query.weight(ScoringContext::disabled(searcher.schema(), searcher));
  EXPECT_TRUE(weight.has_value()) << weight.error().message();
  return weight ? std::move(*weight) : nullptr;
}

std::map<DocId, Score> for_each_scores(const Weight& weight, const SegmentReader& reader) {
  std::map<DocId, Score> scores;
  const auto done = weight.for_each(reader, [&](DocId doc, Score score) {
    EXPECT_TRUE(scores.emplace(doc, score).second) << "doc " << doc << " came twice";
  });
  EXPECT_TRUE(done.has_value()) << done.error().message();
  return scores;
}

// With n = 2, scores 5, 3, 4 return kLowestScore, 3, 4: until n hits are held nothing may be
// pruned, and then the 4 pushes out the 3.
Score TopN::push(DocId doc, Score score) {
  hits_.push_back({doc, score});
  if (hits_.size() > n_) {
    // The swapped arguments make the minimum the hit that ranks last: the lowest score and, among
    // equals, the highest doc.
    const auto worst = std::min_element(hits_.begin(), hits_.end(),
                                        [](const Hit& a, const Hit& b) { return ranks_before(b, a); });
    hits_.erase(worst);
  }
  if (hits_.size() < n_) return kLowestScore;
  return std::min_element(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) { return a.score < b.score; })
      ->score;
}

std::vector<Hit> TopN::sorted() const {
  std::vector<Hit> hits = hits_;
  std::sort(hits.begin(), hits.end(), ranks_before);
  return hits;
}

std::vector<Hit> exhaustive_top_n(const std::map<DocId, Score>& scores, std::size_t n) {
  std::vector<Hit> hits;
  for (const auto& [doc, score] : scores) hits.push_back({doc, score});
  std::sort(hits.begin(), hits.end(), ranks_before);
  // Cut after sorting, since the map yields hits in doc order.
  if (hits.size() > n) hits.resize(n);
  return hits;
}

}  // namespace orvalin::testing
