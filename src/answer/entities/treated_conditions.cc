/*
 * Decides whether a condition is treated from the benefit facts that point at its entities, and
 * climbs to a broader term when none do. Both functions look a phrase up as a noun first and skip
 * modules that cannot be reached.
 */
#include "src/answer/entities/treated_conditions.h"

#include <algorithm>
#include <vector>

#include "src/answer/entities/broader_terms.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/facts/entity_facts.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/facts/relation_families.h"

namespace tolvaran {
namespace {

// Facts naming the entity as their object, read for a benefit relation.
constexpr std::size_t kIncomingFactsRead = 64;

// Asks for no outgoing facts, as the condition must be the object; a benefit fact beyond the
// incoming limit goes unseen.
bool treated(const ModuleFile& module, std::uint32_t entity_id) {
  const std::vector<EntityFact> facts = read_entity_facts(module, entity_id, 0, kIncomingFactsRead);
  return std::any_of(facts.begin(), facts.end(), [&module](const EntityFact& fact) {
    return !fact.outgoing && is_benefit_relation(relation_name_at(module, fact.relation_index));
  });
}

}  // namespace

bool is_treated_condition(const KnowledgeBase& base, std::string_view text) {
  for (const EntityRef& ref : find_phrase_entities(base, std::string(text), true)) {
    const ModuleFile* module = base.module_at(ref.module_index);
    if (module != nullptr && treated(*module, ref.entity_id)) return true;
  }
  return false;
}

std::optional<std::string> find_treated_broader_condition(const KnowledgeBase& base,
                                                          std::span<const std::string> words) {
  if (words.empty()) return std::nullopt;
  const std::string phrase = join_tokens(words);
  // One treated sense in any module ends the search, even if the phrase's other senses are
  // untreated.
  if (is_treated_condition(base, phrase)) return std::nullopt;
  for (const EntityRef& ref : find_phrase_entities(base, phrase, true)) {
    const ModuleFile* module = base.module_at(ref.module_index);
    if (module == nullptr) continue;
    // Each broader name is looked up again in all modules, so one module may file the term and
    // another hold its treatment.
    auto term = find_broader_term_name(
        *module, ref.entity_id, [&base](std::string_view name) { return is_treated_condition(base, name); });
    // The first entity with such a term decides; later ones are not compared for a nearer term.
    if (term) return term;
  }
  return std::nullopt;
}

}  // namespace tolvaran
