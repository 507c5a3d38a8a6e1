/*
 * Takes every position from the required scorer and consults the optional one only in score. Each
 * move clears the cached score, so a later score call cannot return the previous doc's value.
 */
#include "engine/query/must_with_should_scorer.h"

#include "engine/query/child_scorer.h"

namespace orvalin {

MustWithShouldScorer::MustWithShouldScorer(ScorerBox required, ScorerBox optional)
    : required_(std::move(required)), optional_(std::move(optional)) {}

DocId MustWithShouldScorer::advance() {
  score_cache_.reset();
  return required_->advance();
}

DocId MustWithShouldScorer::seek(DocId target) {
  score_cache_.reset();
  return required_->seek(target);
}

SeekExactResult MustWithShouldScorer::seek_exact(DocId target) {
  score_cache_.reset();
  return required_->seek_exact(target);
}

Score MustWithShouldScorer::score() {
  if (score_cache_) return *score_cache_;
  const DocId current = required_->doc();
  Score sum = 0.0f + required_->score();
  // An optional scorer already past the current doc is left alone: standing on 12 while current is
  // 10, it adds nothing and stays ready for 12.
  if (optional_->doc() <= current && reach(*optional_, current) == current) sum = sum + optional_->score();
  score_cache_ = sum;
  return sum;
}

const EngineError* MustWithShouldScorer::failure() const { return first_failure(required_, optional_); }

}  // namespace orvalin
