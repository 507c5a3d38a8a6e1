/*
 * Applies a boost by multiplying it into the one passed down to the inner scorer, which needs no
 * wrapper, and by scaling the value in explanations.
 */
#include "engine/query/boost_query.h"

#include "engine/query/score_text.h"

namespace orvalin {

bool BoostQuery::fmt(std::string& sink) const {
  sink += "Boost(query=";
  if (!query_->fmt(sink)) return false;
  sink += ", boost=";
  sink += format_score(boost_);
  sink += ")";
  return true;
}

EngineResult<WeightBox> BoostQuery::weight(const ScoringContext& context) const {
  auto inner = query_->weight(context);
  if (!inner) return std::unexpected(std::move(inner.error()));
  if (!context.is_scoring_enabled()) return std::move(*inner);
  return WeightBox(std::make_unique<BoostWeight>(std::move(*inner), boost_));
}

EngineResult<ScorerBox> BoostWeight::scorer(const SegmentReader& reader, Score boost) const {
  // Nested boosts multiply on the way down: a boost of 3 around one of 2, opened with 1, hands 3
  // to the inner weight and 6 to the scorer below.
  return weight_->scorer(reader, boost * boost_);
}

EngineResult<Explanation> BoostWeight::explain(const SegmentReader& reader, DocId doc) const {
  auto inner = weight_->explain(reader, doc);
  if (!inner) return std::unexpected(std::move(inner.error()));
  // explain takes no boost argument, so this factor is applied here: an inner value of 1.5 under a
  // boost of 2 gives 3.
  Explanation explanation("Boost x" + format_score(boost_) + " of ...", inner->value() * boost_);
  explanation.add_detail(std::move(*inner));
  return explanation;
}

}  // namespace orvalin
