#pragma once
// Putting some facts of a scored answer first: the rules that make facts lead (question_leads.h,
// contents_leads.h) raise their coverage by enough to lead also once the citations add their
// evidence bonus, then order the facts by score again.
#include <algorithm>
#include <optional>
#include <vector>

#include "src/answer/scoring/score_order.h"
#include "src/answer/scoring/scored_fact.h"

namespace tolvaran {

// More than the largest evidence bonus that ordering the citations adds (0.5).
inline constexpr float kLeadMargin = 0.6f;

// Raises every fact that `leads` holds for above every other fact, when some other fact would
// come first or too close: by the gap between the best other fact and the worst leading one,
// plus the margin. Keeps the order when no fact or every fact leads. `scored` is in score order.
template <typename Leads>
void lead_with(std::vector<ScoredFact>& scored, Leads leads) {
  std::optional<float> best_other;
  std::optional<float> worst_leading;
  for (const ScoredFact& fact : scored) {
    if (leads(fact)) {
      worst_leading = worst_leading ? std::min(*worst_leading, fact.fact.score) : fact.fact.score;
    } else if (!best_other) {
      best_other = fact.fact.score;
    }
  }
  if (!best_other || !worst_leading || *worst_leading > *best_other + kLeadMargin) return;
  const float by = *best_other - *worst_leading + kLeadMargin;
  for (ScoredFact& fact : scored) {
    if (!leads(fact)) continue;
    fact.cov = fact.cov + by;
    fact.fact.score = sum_components(fact);
  }
  sort_by_score_descending(scored, [](const ScoredFact& s) { return s.fact.score; });
}

}  // namespace tolvaran
