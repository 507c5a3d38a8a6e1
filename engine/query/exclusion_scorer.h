#pragma once
// ExclusionScorer: the docs of an underlying scorer minus those of an excluded side. The side is
// one term scorer held by value, one boxed scorer, or a list of boxed scorers (the first that
// holds a doc decides; an empty list excludes nothing). It is only ever sought forward, as the
// underlying scorer only moves forward.
#include <memory>
#include <utility>
#include <vector>

#include "engine/query/child_scorer.h"
#include "engine/query/scorer.h"

namespace orvalin {

template <class Excluded>
class ExclusionScorer final : public Scorer {
 public:
  // Stands on the first doc of the underlying scorer that is not excluded, or TERMINATED.
  ExclusionScorer(ScorerBox underlying, Excluded excluded)
      : underlying_(std::move(underlying)), excluded_(std::move(excluded)) {
    skip_excluded(underlying_->doc());
  }

  KindTag kind_tag() const override { return KindTag::of<ExclusionScorer>(); }
  DocId advance() override { return skip_excluded(underlying_->advance()); }
  DocId seek(DocId target) override { return skip_excluded(underlying_->seek(target)); }
  SeekExactResult seek_exact(DocId target) override {
    if (target > kLastPossibleDoc) return {true, target};
    DocId current = underlying_->doc();
    if (current < target) current = seek(target);
    return {current != target, current};
  }
  DocId doc() const override { return underlying_->doc(); }
  std::uint32_t size_hint() const override { return underlying_->size_hint(); }
  Score score() override { return underlying_->score(); }
  const EngineError* failure() const override {
    if (const EngineError* found = underlying_->failure()) return found;
    if constexpr (std::same_as<Excluded, std::vector<ScorerBox>>) {
      return first_failure_in(excluded_);
    } else {
      return as_scorer(excluded_).failure();
    }
  }

 private:
  DocId skip_excluded(DocId current) {
    while (current != TERMINATED && is_excluded(current)) current = underlying_->advance();
    return current;
  }

  bool is_excluded(DocId doc) {
    if constexpr (std::same_as<Excluded, std::vector<ScorerBox>>) {
      for (ScorerBox& scorer : excluded_) {
        if (!scorer->seek_exact(doc).missed) return true;
      }
      return false;
    } else {
      return !probe(as_scorer(excluded_), doc).missed;
    }
  }

  ScorerBox underlying_;
  Excluded excluded_;
};

// The underlying scorer without the excluded side's docs, standing on its first doc.
template <class Excluded>
std::unique_ptr<ExclusionScorer<Excluded>> exclude_docs(ScorerBox underlying, Excluded excluded) {
  return std::make_unique<ExclusionScorer<Excluded>>(std::move(underlying), std::move(excluded));
}

}  // namespace orvalin
