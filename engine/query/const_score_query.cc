/*
 * Leaves matching to an inner weight and its scorers and replaces their scores with one fixed
 * number. The weight call adds the wrapper only when scoring is enabled. From there scorer
 * multiplies the fixed score by the boost, while explain and the two for_each loops open the inner
 * scorer at boost 1 and report the stored score unchanged. Errors from the inner side are passed
 * on to the caller.
 */
#include "engine/query/const_score_query.h"

#include "engine/query/score_text.h"

namespace orvalin {

bool ConstScoreQuery::fmt(std::string& sink) const {
  sink += "Const(score=";
  sink += format_score(score_);
  sink += ", query=";
  if (!query_->fmt(sink)) return false;
  sink += ")";
  return true;
}

EngineResult<WeightBox> ConstScoreQuery::weight(const ScoringContext& context) const {
  auto inner = query_->weight(context);
  if (!inner) return std::unexpected(std::move(inner.error()));
  if (!context.is_scoring_enabled()) return std::move(*inner);
  return WeightBox(std::make_unique<ConstWeight>(std::move(*inner), score_));
}

EngineResult<ScorerBox> ConstWeight::scorer(const SegmentReader& reader, Score boost) const {
  auto inner = weight_->scorer(reader, boost);
  if (!inner) return std::unexpected(std::move(inner.error()));
  // The inner scorer gets the boost too, but only this product is reported: a stored score of 2
  // with boost 3 gives 6.
  return ScorerBox(std::make_unique<ConstScorer>(std::move(*inner), boost * score_));
}

EngineResult<Explanation> ConstWeight::explain(const SegmentReader& reader, DocId doc) const {
  auto inner = weight_->scorer(reader, 1.0f);
  if (!inner) return std::unexpected(std::move(inner.error()));
  const SeekExactResult found = (*inner)->seek_exact(doc);
  // This comes before the test of missed, because a set that stopped on damaged data also reports
  // a miss and would pass for a doc that does not match.
  if (const EngineError* failure = (*inner)->failure()) return std::unexpected(*failure);
  if (found.missed) return std::unexpected(doc_does_not_match(doc));
  Explanation explanation("Const", score_);
  auto inner_explanation = weight_->explain(reader, doc);
  if (!inner_explanation) return std::unexpected(std::move(inner_explanation.error()));
  explanation.add_detail(std::move(*inner_explanation));
  return explanation;
}

EngineResult<void> ConstWeight::for_each(const SegmentReader& reader, DocScoreCallback callback) const {
  auto inner = weight_->scorer(reader, 1.0f);
  if (!inner) return std::unexpected(std::move(inner.error()));
  Scorer& docs = **inner;
  for (DocId doc = docs.doc(); doc != TERMINATED; doc = docs.advance()) callback(doc, score_);
  return doc_set_outcome(docs);
}

EngineResult<void> ConstWeight::for_each_pruning(Score threshold, const SegmentReader& reader,
                                                 PruningCallback callback) const {
  auto inner = weight_->scorer(reader, 1.0f);
  if (!inner) return std::unexpected(std::move(inner.error()));
  Scorer& docs = **inner;
  for (DocId doc = docs.doc(); doc != TERMINATED; doc = docs.advance()) {
    // The comparison is strict, and the callback's result becomes the new threshold. With score 2
    // and threshold 1, a callback that returns 2 gets no further docs, yet the loop still walks
    // the set to its end.
    if (score_ > threshold) threshold = callback(doc, score_);
  }
  return doc_set_outcome(docs);
}

}  // namespace orvalin
