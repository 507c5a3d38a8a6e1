/*
 * Recurses over the clause list to copy, print, compile or collect terms, and leaves the matching
 * rules to the BooleanWeight it builds. The minimum of Should clauses goes into that weight
 * unchecked, since the planner compares it with the scorers of a segment.
 */
#include "engine/query/boolean_query/boolean_query.h"

#include "engine/query/boolean_query/boolean_weight.h"

namespace orvalin {

QueryBox BooleanQuery::box_clone() const {
  std::vector<BooleanClause> copies;
  copies.reserve(subqueries_.size());
  for (const BooleanClause& clause : subqueries_) copies.push_back({clause.occur, clause.query->box_clone()});
  return std::make_unique<BooleanQuery>(std::move(copies), minimum_number_should_match_);
}

// A clause that fails to print ends the text at once, and what was appended before it stays in the
// sink.
bool BooleanQuery::fmt(std::string& sink) const {
  sink += "BooleanQuery { subqueries: [";
  for (std::size_t i = 0; i < subqueries_.size(); ++i) {
    if (i > 0) sink += ", ";
    sink += '(';
    sink += occurrence_name(subqueries_[i].occur);
    sink += ", ";
    if (!subqueries_[i].query->fmt(sink)) return false;
    sink += ')';
  }
  sink += "], minimum_number_should_match: ";
  sink += std::to_string(minimum_number_should_match_);
  sink += " }";
  return true;
}

// The scoring switch is read from the context here and fixed in the weight, so the weight's later
// operations need no context.
EngineResult<WeightBox> BooleanQuery::weight(const ScoringContext& context) const {
  std::vector<ClauseWeight> weights;
  weights.reserve(subqueries_.size());
  for (const BooleanClause& clause : subqueries_) {
    auto compiled = clause.query->weight(context);
    if (!compiled) return std::unexpected(std::move(compiled.error()));
    weights.push_back({clause.occur, std::move(*compiled)});
  }
  return std::make_unique<BooleanWeight>(std::move(weights), minimum_number_should_match_,
                                         context.is_scoring_enabled());
}

void BooleanQuery::query_terms(TermVisitor visitor) const {
  for (const BooleanClause& clause : subqueries_) clause.query->query_terms(visitor);
}

}  // namespace orvalin
