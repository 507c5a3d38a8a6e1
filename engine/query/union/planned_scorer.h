#pragma once
// PlannedScorer: what planning a disjunction hands back. A plain disjunction of term scorers
// that all read term frequencies stays a list of term scorers, so that a pruning pass can take
// it; anything else is one boxed scorer.
#include <cstdint>
#include <variant>
#include <vector>

#include "engine/query/scorer.h"
#include "engine/query/term_scorer.h"
#include "engine/query/union/score_mode.h"

namespace orvalin {

using TermScorerList = std::vector<TermScorer>;
using PlannedScorer = std::variant<TermScorerList, ScorerBox>;

// The union of a non-empty list of scorers (an empty one is a broken invariant): one scorer
// comes back as it is; term scorers that all read term frequencies come back as a
// TermScorerList, in their order; otherwise a buffered union, over term scorers by value when
// all are term scorers.
template <ScoreMode Mode>
PlannedScorer union_scorers(std::vector<ScorerBox> scorers, const ScoreFactory& score_factory, std::uint32_t num_docs);

// One boxed scorer for the plan: a TermScorerList becomes a buffered union over its term
// scorers.
template <ScoreMode Mode>
ScorerBox box_planned(PlannedScorer planned, const ScoreFactory& score_factory, std::uint32_t num_docs);

}  // namespace orvalin
