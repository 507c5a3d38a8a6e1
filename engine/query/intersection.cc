/*
 * Combines a list of scorers into one. intersect_doc_sets orders them by cost, aligns them on
 * their first common doc and then chooses the intersection type. Alignment has to come before
 * construction, because the Intersection constructor moves no scorer and takes the left one's doc
 * as current. required_scorer decides whether a clause group needs an intersection at all.
 */
#include "engine/query/intersection.h"

#include "base/algorithm/stable_order.h"
#include "engine/query/all_scorer.h"
#include "engine/query/empty_scorer.h"

namespace orvalin {

std::uint32_t intersection_size_estimate(std::uint32_t first, const std::vector<std::uint32_t>& others,
                                         std::uint32_t num_docs) {
  // Guards the division by num_docs below.
  if (num_docs == 0) return 0;
  double estimate = first;
  double smallest = first;
  double factor = 1.3;
  for (const std::uint32_t hint : others) {
    const double size = hint;
    // The factor drops before its first use, so it starts at 1.2. With first 100, one other of 50
    // and num_docs 1000, the estimate is 100 × 0.05 × 1.2 = 6.
    factor = std::max(factor - 0.1, 1.0);
    smallest = std::min(smallest, size);
    estimate *= (size / num_docs) * factor;
  }
  const double bounded = std::clamp(std::min(std::round(estimate), smallest), 0.0, 4294967295.0);
  return static_cast<std::uint32_t>(bounded);
}

ScorerBox intersect_doc_sets(std::vector<ScorerBox> scorers, std::uint32_t num_docs) {
  if (scorers.empty()) return std::make_unique<EmptyScorer>();
  if (scorers.size() == 1) return std::move(scorers.front());
  tolvaran::stable_order(scorers, [](const ScorerBox& a, const ScorerBox& b) { return a->cost() < b->cost(); });
  const DocId common = align_doc_sets([&](auto visit) {
    for (ScorerBox& scorer : scorers) {
      if (!visit(*scorer)) return;
    }
  });
  // Scorers that ended on damaged data stay, so that the failure is reported, not taken for
  // an empty result.
  if (common == TERMINATED && first_failure_in(scorers) == nullptr) return std::make_unique<EmptyScorer>();
  ScorerBox left = std::move(scorers[0]);
  ScorerBox right = std::move(scorers[1]);
  std::vector<ScorerBox> others(std::make_move_iterator(scorers.begin() + 2), std::make_move_iterator(scorers.end()));
  // Both kinds are tested before either scorer is taken, since kind_take empties its box and the
  // general form below needs both boxes filled.
  if (kind_cast<TermScorer>(*left) != nullptr && kind_cast<TermScorer>(*right) != nullptr) {
    return std::make_unique<TermIntersectionScorer>(std::move(*kind_take<TermScorer>(left)),
                                                    std::move(*kind_take<TermScorer>(right)), std::move(others), num_docs);
  }
  return std::make_unique<IntersectionScorer>(std::move(left), std::move(right), std::move(others), num_docs);
}

std::optional<ScorerBox> required_scorer(std::vector<ScorerBox> required, std::size_t all_removed,
                                         std::uint32_t max_doc, std::uint32_t num_docs) {
  if (!required.empty()) return intersect_doc_sets(std::move(required), num_docs);
  // Reached only without required scorers; next to any, a clause matching every doc would not
  // narrow the result.
  if (all_removed > 0) return std::make_unique<AllScorer>(max_doc);
  return std::nullopt;
}

}  // namespace orvalin
