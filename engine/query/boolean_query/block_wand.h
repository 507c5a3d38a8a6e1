#pragma once
// Block-max WAND over a disjunction of term scorers: the scorers stay ordered by their current
// doc, a pivot doc is chosen from each scorer's bound on any score it can give, the bound is
// tightened with the block maxima of the postings' skip entries, and only docs whose summed
// score can beat the threshold are decoded and scored.
#include <vector>

#include "engine/query/term_scorer.h"
#include "engine/query/weight.h"

namespace orvalin {

// Calls back every doc whose summed score is strictly above the threshold in force, once, in
// increasing doc order; the callback returns the new threshold. The scorers are moved forward
// and left exhausted or wherever the loop stopped. Fails only with the damaged index data that
// ended a scorer early.
EngineResult<void> block_wand(std::vector<TermScorer>& scorers, Score threshold, PruningCallback callback);

}  // namespace orvalin
