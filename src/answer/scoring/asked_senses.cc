#include "src/answer/scoring/asked_senses.h"

#include "base/text/unicode.h"
#include "src/answer/entities/broader_terms.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/entities/entity_ref.h"
#include "src/answer/scoring/name_words.h"
#include "src/modules/row_lookups.h"

namespace tolvaran {

AskedSenses::AskedSenses(const KnowledgeBase& kb, std::string_view word, std::span<const std::string> hint,
                         std::span<const ModuleRow> facts) {
  if (word.empty() || hint.empty()) return;
  ModuleRowSet named;  // entities read already, senses or not
  const auto judge_entity = [&](std::uint64_t position, const ModuleFile& module, std::uint32_t entity_id) {
    const ModuleRow entity{position, entity_id};
    if (entity_id == qem::kNoEntity || !named.insert(entity).second) return;
    if (to_lower(without_qualifier(read_entity_name(module, entity_id))) != word) return;
    const bool fits = reaches_broader_term(module, entity_id, hint);
    senses_.emplace(entity, fits);
    any_fits_ = any_fits_ || fits;
  };
  for (const ModuleRow& fact : facts) {
    const ModuleFile* module = kb.module_at(fact.module);
    if (module == nullptr) continue;
    const auto row = read_fact_row(*module, fact.id);
    if (!row) continue;
    judge_entity(fact.module, *module, row->subject_id);
    judge_entity(fact.module, *module, row->object_id);
  }
  if (any_fits_) return;
  // No sense reaches the kind: the question asks about a thing, the word's noun reading where a
  // module keeps one ("is a bat a bird": the animal, not the verb that "bat" names).
  for (auto& [entity, fits] : senses_) {
    const ModuleFile* module = kb.module_at(entity.module);
    const std::optional<std::uint32_t> noun = module ? find_noun_reading(*module, word) : std::nullopt;
    fits = noun == entity.id;
    any_fits_ = any_fits_ || fits;
  }
}

AskedSenses AskedSenses::read_as_noun(const KnowledgeBase& kb, std::string_view word, const ModuleRowSet& nouns,
                                      std::span<const ModuleRow> facts) {
  AskedSenses senses;
  if (word.empty() || nouns.empty()) return senses;
  ModuleRowSet named;  // entities read already, senses or not
  const auto judge_entity = [&](std::uint64_t position, const ModuleFile& module, std::uint32_t entity_id) {
    const ModuleRow entity{position, entity_id};
    if (entity_id == qem::kNoEntity || !named.insert(entity).second) return;
    const bool noun = nouns.contains(entity);
    if (!noun && to_lower(without_qualifier(read_entity_name(module, entity_id))) != word) return;
    senses.senses_.emplace(entity, noun);
    senses.any_fits_ = senses.any_fits_ || noun;
  };
  for (const ModuleRow& fact : facts) {
    const ModuleFile* module = kb.module_at(fact.module);
    if (module == nullptr) continue;
    const auto row = read_fact_row(*module, fact.id);
    if (!row) continue;
    judge_entity(fact.module, *module, row->subject_id);
    judge_entity(fact.module, *module, row->object_id);
  }
  return senses;
}

std::optional<bool> AskedSenses::judge(ModuleRow entity) const {
  if (!any_fits_) return std::nullopt;
  const auto found = senses_.find(entity);
  if (found == senses_.end()) return std::nullopt;
  return found->second;
}

}  // namespace tolvaran
