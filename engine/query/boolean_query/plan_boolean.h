#pragma once
// The boolean planner: the clause scorers of one segment become one scorer. Clauses that match
// every doc or none are dropped first (a required clause that matches none, or an excluded one
// that matches every doc, empties the whole plan); the required clauses are intersected, the
// optional ones united or counted against the minimum, and the excluded ones subtracted. A
// plain disjunction of term scorers that read term frequencies stays a TermScorerList, for
// block-max WAND.
#include <array>
#include <vector>

#include "engine/query/boolean_query/boolean_weight.h"
#include "engine/query/union/planned_scorer.h"

namespace orvalin {

// The clause scorers of one segment by occurrence, each list in clause order.
struct ClauseGroups {
  std::array<std::vector<ScorerBox>, 3> by_occurrence;
  std::vector<ScorerBox>& of(Occurrence occur) { return by_occurrence[static_cast<std::size_t>(occur)]; }
};

// Opens every clause's scorer with the boost, in clause order; the first failure is returned.
EngineResult<ClauseGroups> group_clause_scorers(const std::vector<ClauseWeight>& clause_weights,
                                                const SegmentReader& reader, Score boost);

// Plans the weight's clauses for the segment. The score mode picks the union and minimum-match
// forms; whether an optional part beside a required one is kept (to add its score) follows the
// weight's scoring_on.
template <ScoreMode Mode>
EngineResult<PlannedScorer> plan_boolean(const BooleanWeight& weight, const SegmentReader& reader, Score boost);

}  // namespace orvalin
