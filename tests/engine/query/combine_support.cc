/*
 * Moves a list-backed scorer by a single index, from which its current doc is read, so running
 * past the last pair is what ends it. The list helpers build such scorers, while the drain helpers
 * walk a given scorer from its current doc and leave it exhausted. Random doc lists depend on the
 * generator's one integer of state, so equal seeds repeat the same lists.
 */
#include "tests/engine/query/combine_support.h"

namespace orvalin::testing {

std::unique_ptr<CountingScorer> CountingScorer::of(const std::vector<DocId>& docs, Score score) {
  std::vector<std::pair<DocId, Score>> pairs;
  for (const DocId doc : docs) pairs.emplace_back(doc, score);
  return std::make_unique<CountingScorer>(std::move(pairs));
}

DocId CountingScorer::advance() {
  if (pos_ < docs_.size()) {
    ++pos_;
    ++moves_;
  }
  return doc();
}

DocId CountingScorer::seek(DocId target) {
  // Staying put counts as no move. From doc 1 of {1, 10, 200}, seek(150) counts one move, however
  // many entries it passes.
  if (doc() >= target) return doc();
  ++moves_;
  while (pos_ < docs_.size() && docs_[pos_].first < target) ++pos_;
  return doc();
}

std::vector<ScorerBox> boxes_of(const std::vector<std::vector<DocId>>& lists) {
  std::vector<ScorerBox> boxes;
  for (const auto& docs : lists) boxes.push_back(CountingScorer::of(docs));
  return boxes;
}

std::vector<DocId> drain_docs(Scorer& scorer) {
  std::vector<DocId> docs;
  for (DocId doc = scorer.doc(); doc != TERMINATED; doc = scorer.advance()) docs.push_back(doc);
  return docs;
}

Scored drain_scored(Scorer& scorer) {
  std::vector<std::pair<DocId, Score>> docs;
  for (DocId doc = scorer.doc(); doc != TERMINATED; doc = scorer.advance()) docs.emplace_back(doc, scorer.score());
  return docs;
}

std::uint32_t TestRandom::below(std::uint32_t bound) {
  // The state wraps modulo 2^64 by design. The result comes from the high bits because the low
  // bits of such a generator repeat quickly; `bound` must not be 0.
  state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<std::uint32_t>((state_ >> 33) % bound);
}

std::vector<DocId> random_docs(TestRandom& random, std::uint32_t max_doc, std::uint32_t per_mille) {
  std::vector<DocId> docs;
  for (DocId doc = 0; doc < max_doc; ++doc) {
    if (random.below(1000) < per_mille) docs.push_back(doc);
  }
  return docs;
}

}  // namespace orvalin::testing
