/*
 * Answers each cursor call with a constant and holds no state, so its calls may come in any order.
 * intersect_doc_sets returns it when there is nothing to intersect.
 */
#pragma once
// EmptyScorer: the scorer of no documents. It is TERMINATED from the start.
#include "engine/query/scorer.h"

namespace orvalin {

class EmptyScorer final : public Scorer {
 public:
  KindTag kind_tag() const override { return KindTag::of<EmptyScorer>(); }
  DocId advance() override { return TERMINATED; }
  DocId seek(DocId) override { return TERMINATED; }
  SeekExactResult seek_exact(DocId target) override {
    // A target above kLastPossibleDoc comes back unchanged, as in DocSet::seek_exact; a lower one
    // gives TERMINATED.
    return {true, target > kLastPossibleDoc ? target : TERMINATED};
  }
  std::size_t fill_buffer(DocBuffer&) override { return 0; }
  DocId doc() const override { return TERMINATED; }
  std::uint32_t size_hint() const override { return 0; }
  std::uint64_t cost() const override { return 0; }
  std::uint32_t count(const AliveBitSet&) override { return 0; }
  std::uint32_t count_including_deleted() override { return 0; }
  Score score() override { return 0.0f; }
};

}  // namespace orvalin
