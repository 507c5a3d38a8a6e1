#pragma once
// FixedScoreScorer: a doc set held by value whose every doc scores the same, so the calls of a
// scoring loop reach the doc set's own (final) operations without a second indirection.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/query/scorer.h"

namespace orvalin {

template <class Docs>
class FixedScoreScorer final : public Scorer {
 public:
  FixedScoreScorer(Docs docs, Score score) : docs_(std::move(docs)), score_(score) {}

  KindTag kind_tag() const override { return KindTag::of<FixedScoreScorer>(); }
  DocId advance() override { return docs_.advance(); }
  DocId seek(DocId target) override { return docs_.seek(target); }
  SeekExactResult seek_exact(DocId target) override { return docs_.seek_exact(target); }
  std::size_t fill_buffer(DocBuffer& buffer) override { return docs_.fill_buffer(buffer); }
  DocId doc() const override { return docs_.doc(); }
  std::uint32_t size_hint() const override { return docs_.size_hint(); }
  std::uint64_t cost() const override { return docs_.cost(); }
  std::uint32_t count(const AliveBitSet& alive) override { return docs_.count(alive); }
  std::uint32_t count_including_deleted() override { return docs_.count_including_deleted(); }
  Score score() override { return score_; }

  const Docs& docs() const { return docs_; }

 private:
  Docs docs_;
  Score score_;
};

}  // namespace orvalin
