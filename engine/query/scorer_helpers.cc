/*
 * Tells scorers apart by concrete type, so that callers can count the trivial ones and hold term
 * scorers by value.
 */
#include "engine/query/scorer_helpers.h"

#include "engine/query/all_scorer.h"
#include "engine/query/empty_scorer.h"

namespace orvalin {

StrippedScorers strip_all_and_empty(std::vector<ScorerBox>& scorers) {
  StrippedScorers removed;
  std::vector<ScorerBox> kept;
  kept.reserve(scorers.size());
  // A list of term, all, empty, term ends as the two terms, with both counts at 1.
  for (ScorerBox& scorer : scorers) {
    if (kind_cast<AllScorer>(*scorer) != nullptr) {
      ++removed.all;
    } else if (kind_cast<EmptyScorer>(*scorer) != nullptr) {
      ++removed.empty;
    } else {
      kept.push_back(std::move(scorer));
    }
  }
  scorers = std::move(kept);
  return removed;
}

std::variant<TermScorer, ScorerBox> take_term_scorer(ScorerBox scorer) {
  // When the kinds differ, the box still owns its scorer and is handed back.
  if (std::unique_ptr<TermScorer> term = kind_take<TermScorer>(scorer)) return std::move(*term);
  return scorer;
}

}  // namespace orvalin
