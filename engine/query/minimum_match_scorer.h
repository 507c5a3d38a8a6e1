#pragma once
// MinimumMatchScorer: the docs that at least `minimum` of its children hold. The children sit in
// a min-heap keyed by their current doc, cached in the entry, so ordering needs no virtual call.
// With ScoreSum a doc scores the sum of its children's scores; with ScoreNone 1.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/query/child_scorer.h"
#include "engine/query/scorer.h"
#include "engine/query/union/score_mode.h"
#include "engine/storage/invariant.h"

namespace orvalin {

template <ScoreMode Mode>
class MinimumMatchScorer final : public Scorer {
 public:
  // Stands on the first doc that `minimum` (at least 1) children hold, or TERMINATED.
  MinimumMatchScorer(std::vector<ScorerBox> scorers, std::size_t minimum, Score start)
      : minimum_(minimum), accumulator_(start) {
    if (minimum == 0) assertion_failed("minimum >= 1");
    heap_.reserve(scorers.size());
    for (ScorerBox& scorer : scorers) {
      const DocId current = scorer->doc();
      heap_.push_back(Entry{std::move(scorer), current});
    }
    std::make_heap(heap_.begin(), heap_.end(), later);
    if (heap_.size() >= minimum_) advance();
  }

  KindTag kind_tag() const override { return KindTag::of<MinimumMatchScorer>(); }

  DocId advance() override {
    std::size_t holding = 0;  // children that hold the doc being assembled
    for (;;) {
      if (heap_.empty()) {
        if (holding < minimum_) doc_ = TERMINATED;
        score_ = current_score();
        return doc_;
      }
      std::pop_heap(heap_.begin(), heap_.end(), later);
      Entry& entry = heap_.back();
      if (entry.doc == TERMINATED) {
        released_.keep(*entry.scorer);
        heap_.pop_back();
        continue;
      }
      if (entry.doc != doc_) {
        if (holding >= minimum_) {
          std::push_heap(heap_.begin(), heap_.end(), later);
          score_ = current_score();
          return doc_;
        }
        doc_ = entry.doc;
        accumulator_ = 0.0f;
        holding = 0;
      }
      if constexpr (Mode::kSums) accumulator_ = entry.scorer->score() + accumulator_;
      entry.doc = entry.scorer->advance();
      std::push_heap(heap_.begin(), heap_.end(), later);
      ++holding;
    }
  }

  DocId seek(DocId target) override {
    while (doc_ < target) advance();
    return doc_;
  }
  SeekExactResult seek_exact(DocId target) override {
    if (target > kLastPossibleDoc) return {true, target};
    seek(target);
    return {doc_ != target, doc_};
  }
  DocId doc() const override { return doc_; }
  std::uint32_t size_hint() const override {
    std::uint32_t largest = 0;
    for (const Entry& entry : heap_) largest = std::max(largest, entry.scorer->size_hint());
    return largest;
  }
  std::uint64_t cost() const override {
    std::uint64_t largest = 0;
    for (const Entry& entry : heap_) largest = std::max(largest, entry.scorer->cost());
    return largest;
  }
  Score score() override { return score_; }
  const EngineError* failure() const override {
    if (const EngineError* found = released_.get()) return found;
    for (const Entry& entry : heap_) {
      if (const EngineError* found = entry.scorer->failure()) return found;
    }
    return nullptr;
  }

 private:
  struct Entry {
    ScorerBox scorer;
    DocId doc;
  };
  // The heap order: an entry on a later doc sinks below one on an earlier doc.
  static bool later(const Entry& a, const Entry& b) { return a.doc > b.doc; }

  Score current_score() const {
    if constexpr (Mode::kSums) return accumulator_;
    return 1.0f;
  }

  std::vector<Entry> heap_;
  std::size_t minimum_;
  Score accumulator_;  // read only with ScoreSum
  DocId doc_ = TERMINATED;
  Score score_ = 0.0f;
  ReleasedFailure released_;
};

// The docs that at least `minimum` of the scorers hold; a list of one scorer is returned as it
// is. `start` is the accumulator's starting value with ScoreSum.
template <ScoreMode Mode>
ScorerBox build_minimum_match(std::vector<ScorerBox> scorers, std::size_t minimum, Score start = 0.0f) {
  if (scorers.size() == 1) return std::move(scorers.front());
  return std::make_unique<MinimumMatchScorer<Mode>>(std::move(scorers), minimum, start);
}

}  // namespace orvalin
