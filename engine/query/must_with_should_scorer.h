#pragma once
// MustWithShouldScorer: the docs of a required scorer, scored with the optional scorer's score
// added where that one holds the doc too. The optional scorer moves only when a score is asked,
// once per doc, so collecting docs without scores never moves it.
#include <optional>

#include "engine/query/scorer.h"

namespace orvalin {

class MustWithShouldScorer final : public Scorer {
 public:
  // Stands where the required scorer stands.
  MustWithShouldScorer(ScorerBox required, ScorerBox optional);

  KindTag kind_tag() const override { return KindTag::of<MustWithShouldScorer>(); }
  DocId advance() override;
  DocId seek(DocId target) override;
  SeekExactResult seek_exact(DocId target) override;
  DocId doc() const override { return required_->doc(); }
  std::uint32_t size_hint() const override { return required_->size_hint(); }
  std::uint64_t cost() const override { return required_->cost(); }
  Score score() override;
  const EngineError* failure() const override;

 private:
  std::optional<Score> score_cache_;  // the current doc's score once computed
  ScorerBox required_;
  ScorerBox optional_;
};

}  // namespace orvalin
