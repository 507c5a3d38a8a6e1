/*
 * Plans a disjunction from the number and kinds of its scorers, and boxes the plan when one scorer
 * is needed. A TermScorerList carries no score mode or union state, so box_planned takes the mode,
 * factory and doc count again.
 */
#include "engine/query/union/planned_scorer.h"

#include <memory>
#include <utility>

#include "engine/query/union/buffered_union.h"
#include "engine/storage/invariant.h"

namespace orvalin {
namespace {

bool reads_term_freqs(const TermScorer& scorer) { return scorer.block_postings().freq_mode == FreqMode::Decoded; }

}  // namespace

template <ScoreMode Mode>
PlannedScorer union_scorers(std::vector<ScorerBox> scorers, const ScoreFactory& score_factory, std::uint32_t num_docs) {
  if (scorers.empty()) assertion_failed("!scorers.is_empty()");
  // Comes before the kind check, so a lone term scorer stays boxed and never becomes a list of
  // one.
  if (scorers.size() == 1) return std::move(scorers.front());
  for (const ScorerBox& scorer : scorers) {
    // Nothing has been moved out yet, so the union receives every scorer; returning at once
    // matters because the loop's own vector is moved from.
    if (kind_cast<TermScorer>(*scorer) == nullptr) return ScorerBox(build_union<Mode>(std::move(scorers), score_factory, num_docs));
  }
  TermScorerList terms;
  terms.reserve(scorers.size());
  bool all_read_freqs = true;
  for (ScorerBox& scorer : scorers) {
    terms.push_back(std::move(*kind_take<TermScorer>(scorer)));
    // Asks the scorer in its new place, since the boxed one has just been moved from.
    all_read_freqs = all_read_freqs && reads_term_freqs(terms.back());
  }
  if (all_read_freqs) return terms;
  return ScorerBox(build_union<Mode>(std::move(terms), score_factory, num_docs));
}

template <ScoreMode Mode>
ScorerBox box_planned(PlannedScorer planned, const ScoreFactory& score_factory, std::uint32_t num_docs) {
  if (auto* boxed = std::get_if<ScorerBox>(&planned)) return std::move(*boxed);
  return build_union<Mode>(std::move(std::get<TermScorerList>(planned)), score_factory, num_docs);
}

template PlannedScorer union_scorers<ScoreSum>(std::vector<ScorerBox>, const ScoreFactory&, std::uint32_t);
template PlannedScorer union_scorers<ScoreNone>(std::vector<ScorerBox>, const ScoreFactory&, std::uint32_t);
template ScorerBox box_planned<ScoreSum>(PlannedScorer, const ScoreFactory&, std::uint32_t);
template ScorerBox box_planned<ScoreNone>(PlannedScorer, const ScoreFactory&, std::uint32_t);

}  // namespace orvalin
