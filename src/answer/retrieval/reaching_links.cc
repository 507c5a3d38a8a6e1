/*
 * Turns the links that the answer does not yet hold into facts and splices them as one block, in
 * link order, into the caller's list, which is changed in place.
 */
#include "src/answer/retrieval/reaching_links.h"

#include <algorithm>
#include <iterator>

#include "src/answer/facts/supporting_facts.h"

namespace tolvaran {

void show_reaching_links(const KnowledgeBase& kb, std::span<const ModuleRow> links, std::size_t lead,
                         std::size_t limit, std::vector<SupportingFact>& facts) {
  if (links.empty() || limit == 0) return;
  std::vector<SupportingFact> shown;
  for (const ModuleRow& link : links) {
    // Built links wait in a list of their own until the loop ends, so a link given twice is caught
    // only by searching both.
    const bool held = std::any_of(facts.begin(), facts.end(),
                                  [&link](const SupportingFact& fact) { return fact.stored_at == link; }) ||
                      std::any_of(shown.begin(), shown.end(),
                                  [&link](const SupportingFact& fact) { return fact.stored_at == link; });
    if (held) continue;
    // The link weighs as the fact it follows, so that the order of scores stays as shown.
    const float score = facts.empty() ? 0.0f : facts[std::min(lead, facts.size()) - 1].score;
    if (std::optional<SupportingFact> fact = build_supporting_fact(kb, link.module, link.id, score, true))
      shown.push_back(std::move(*fact));
  }
  const auto at = facts.begin() + static_cast<std::ptrdiff_t>(std::min(lead, facts.size()));
  facts.insert(at, std::make_move_iterator(shown.begin()), std::make_move_iterator(shown.end()));
  // Cutting after the insertion makes links displace the last facts: with limit 5, five facts,
  // lead 2 and one link, the fifth fact drops out.
  if (facts.size() > limit) facts.resize(limit);
}

}  // namespace tolvaran
