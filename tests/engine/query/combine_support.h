#pragma once
// Hand-made scorers for the tests of the combining scorers: a list of (doc, score) pairs that
// counts how often it is moved, can claim a cost of its own and can end with damaged data; and
// the reading helpers that walk a scorer to its end.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/query/scorer.h"
#include "engine/query/union/score_mode.h"

namespace orvalin::testing {

using Scored = std::vector<std::pair<DocId, Score>>;

// The start of a summing accumulator.
inline const ScoreFactory kZero = [] { return 0.0f; };

class CountingScorer final : public Scorer {
 public:
  explicit CountingScorer(std::vector<std::pair<DocId, Score>> docs) : docs_(std::move(docs)) {}
  // Docs that all score `score`.
  static std::unique_ptr<CountingScorer> of(const std::vector<DocId>& docs, Score score = 1.0f);

  KindTag kind_tag() const override { return KindTag::of<CountingScorer>(); }
  DocId advance() override;
  DocId seek(DocId target) override;
  DocId doc() const override { return pos_ < docs_.size() ? docs_[pos_].first : TERMINATED; }
  std::uint32_t size_hint() const override { return static_cast<std::uint32_t>(docs_.size()); }
  std::uint64_t cost() const override { return cost_ ? *cost_ : size_hint(); }
  Score score() override { return docs_.at(pos_).second; }
  const EngineError* failure() const override { return doc() == TERMINATED && failure_ ? &*failure_ : nullptr; }

  CountingScorer& with_cost(std::uint64_t cost) {
    cost_ = cost;
    return *this;
  }
  // Once exhausted, the scorer reports that damaged data ended it.
  CountingScorer& ending_with(EngineError failure) {
    failure_ = std::move(failure);
    return *this;
  }
  // Calls of advance and of seek that moved the scorer.
  std::size_t moves() const { return moves_; }

 private:
  std::vector<std::pair<DocId, Score>> docs_;
  std::size_t pos_ = 0;
  std::size_t moves_ = 0;
  std::optional<std::uint64_t> cost_;
  std::optional<EngineError> failure_;
};

// Boxed scorers over the doc lists, each doc scoring 1.
std::vector<ScorerBox> boxes_of(const std::vector<std::vector<DocId>>& lists);

// The docs from the current one to the end, advancing.
std::vector<DocId> drain_docs(Scorer& scorer);
// The same with each doc's score.
Scored drain_scored(Scorer& scorer);

// A small deterministic random source for comparing scorers with a plain reference.
class TestRandom {
 public:
  explicit TestRandom(std::uint64_t seed) : state_(seed) {}
  std::uint32_t below(std::uint32_t bound);

 private:
  std::uint64_t state_;
};

// Sorted distinct docs below `max_doc`, each present with the given chance in thousandths.
std::vector<DocId> random_docs(TestRandom& random, std::uint32_t max_doc, std::uint32_t per_mille);

}  // namespace orvalin::testing
