/*
 * Finds the first qualifying fact within the clamped range and rotates it to the front.
 */
#include "src/answer/selection/remedy_lead.h"

#include <algorithm>

#include "src/answer/facts/relation_families.h"

namespace tolvaran {

void lead_with_remedy(std::vector<SupportingFact>& facts, std::size_t within) {
  const auto end = facts.begin() + static_cast<std::ptrdiff_t>(std::min(within, facts.size()));
  const auto remedy = std::find_if(facts.begin(), end, [](const SupportingFact& fact) {
    return is_benefit_relation(fact.relation) && !is_harm_relation(fact.relation) &&
           !is_contrary_evidence_relation(fact.relation);
  });
  if (remedy == end) return;
  // Marked before the rotation, after which this iterator refers to another fact. [A, B, R]
  // becomes [R, A, B], so the others keep their order.
  remedy->leads = true;
  std::rotate(facts.begin(), remedy, remedy + 1);
}

}  // namespace tolvaran
