/*
 * Tells whether two phrases of a question are linked by a caution. Every pair of matches is tried,
 * then every pair of their entities within one module, and the facts of each entity are searched
 * for a caution relation to the other. The first link found ends the search.
 */
#include "src/answer/entities/caution_links.h"

#include <algorithm>
#include <cstddef>

#include "src/answer/facts/entity_facts.h"
#include "src/answer/facts/relation_families.h"

namespace tolvaran {
namespace {

// Rows of an entity's subject range examined for the link.
constexpr std::size_t kMaxRowsExamined = 400;

bool has_caution_relation(const ModuleFile& module) {
  return std::any_of(module.relation_names.begin(), module.relation_names.end(),
                     [](const std::string& name) { return is_caution_relation(name); });
}

// Whether a fact whose subject is `from` warns about `to`.
bool warns_of(const ModuleFile& module, std::uint32_t from, std::uint32_t to) {
  // The zero asks for no facts that point at `from`, which is why the caller tries both
  // directions.
  const std::vector<EntityFact> facts = read_entity_facts(module, from, kMaxRowsExamined, 0);
  return std::any_of(facts.begin(), facts.end(), [&](const EntityFact& fact) {
    return fact.other_id == to && is_caution_relation(relation_name_at(module, fact.relation_index));
  });
}

bool joined_by_caution(const KnowledgeBase& kb, const EntityMatch& first, const EntityMatch& second) {
  for (const EntityRef& a : first.refs) {
    for (const EntityRef& b : second.refs) {
      // Ids from different modules cannot be compared, and one entity named by both phrases is not
      // a pair.
      if (a.module_index != b.module_index || a.entity_id == b.entity_id) continue;
      const ModuleFile* module = kb.module_at(a.module_index);
      // Looking through the relation names first spares reading facts in a module that states no
      // cautions.
      if (module == nullptr || !has_caution_relation(*module)) continue;
      if (warns_of(*module, a.entity_id, b.entity_id) || warns_of(*module, b.entity_id, a.entity_id)) return true;
    }
  }
  return false;
}

}  // namespace

bool names_both_ends_of_a_caution(const KnowledgeBase& kb, std::span<const EntityMatch> matches) {
  for (std::size_t i = 0; i < matches.size(); ++i) {
    for (std::size_t j = i + 1; j < matches.size(); ++j) {
      if (joined_by_caution(kb, matches[i], matches[j])) return true;
    }
  }
  return false;
}

}  // namespace tolvaran
