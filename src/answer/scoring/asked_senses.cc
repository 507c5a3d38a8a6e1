#include "src/answer/scoring/asked_senses.h"

#include <algorithm>
#include <unordered_set>

#include "src/answer/entities/broader_terms.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/facts/entity_ref.h"
#include "src/answer/question/profile_question.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/scoring/name_words.h"
#include "src/modules/row_lookups.h"

namespace tolvaran {

namespace {

// Calls `visit` once for each entity that is the subject or object of one of the facts.
template <typename Visit>
void for_each_fact_entity(const KnowledgeBase& kb, std::span<const ModuleRow> facts, Visit visit) {
  ModuleRowSet seen;
  for (const ModuleRow& fact : facts) {
    const ModuleFile* module = kb.module_at(fact.module);
    if (module == nullptr) continue;
    const auto row = read_fact_row(*module, fact.id);
    if (!row) continue;
    for (const std::uint32_t entity_id : {row->subject_id, row->object_id}) {
      if (entity_id != qem::kNoEntity && seen.insert({fact.module, entity_id}).second)
        visit(ModuleRow{fact.module, entity_id}, *module);
    }
  }
}

bool is_sense_of(const ModuleFile& module, std::uint32_t entity_id, std::string_view word) {
  return names_sense_of(read_entity_name(module, entity_id), word);
}

}  // namespace

AskedSenses::AskedSenses(const KnowledgeBase& kb, std::string_view word, std::span<const std::string> hint,
                         std::span<const ModuleRow> facts) {
  if (word.empty() || hint.empty()) return;
  for_each_fact_entity(kb, facts, [&](ModuleRow entity, const ModuleFile& module) {
    if (!is_sense_of(module, entity.id, word)) return;
    const bool fits = reaches_broader_term(module, entity.id, hint);
    senses_.emplace(entity, fits);
    any_fits_ = any_fits_ || fits;
  });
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
  for_each_fact_entity(kb, facts, [&](ModuleRow entity, const ModuleFile& module) {
    const bool noun = nouns.contains(entity);
    if (!noun && !is_sense_of(module, entity.id, word)) return;
    senses.senses_.emplace(entity, noun);
    senses.any_fits_ = senses.any_fits_ || noun;
  });
  return senses;
}

AskedSenses AskedSenses::of_kind(const KnowledgeBase& kb, std::string_view word, std::span<const EntityRef> named,
                                 PhraseKind kind, std::span<const ModuleRow> facts) {
  AskedSenses senses;
  if (word.empty() || kind == PhraseKind::Unknown) return senses;
  std::unordered_set<std::uint64_t> modules_fitting;
  const auto is_named = [named](ModuleRow entity) {
    return std::any_of(named.begin(), named.end(), [entity](const EntityRef& ref) {
      return ref.module_index == entity.module && ref.entity_id == entity.id;
    });
  };
  for_each_fact_entity(kb, facts, [&](ModuleRow entity, const ModuleFile& module) {
    if (!is_sense_of(module, entity.id, word) && !is_named(entity)) return;
    const bool fits = find_entity_kind(module, entity.id) == kind;
    senses.senses_.emplace(entity, fits);
    if (fits) modules_fitting.insert(entity.module);
  });
  // A module that files no sense of the word under the kind says nothing of which is asked: its
  // "iron" the metal is the iron taken that another module knows by its facts.
  std::erase_if(senses.senses_, [&](const auto& sense) { return !modules_fitting.contains(sense.first.module); });
  senses.any_fits_ = !senses.senses_.empty();
  senses.excludes_others_ = true;
  return senses;
}

AskedSenses judge_phrase_senses(const KnowledgeBase& kb, const QuestionProfile& profile, const QuestionPhrase& phrase,
                                std::span<const ModuleRow> facts) {
  if (!phrase.is_subject) return {};
  const std::string word = join_tokens(phrase.words);
  const bool first = phrase.position == first_subject_phrase_position(profile);
  // The kind a copular question names picks among its first subject's senses; an article picks
  // the noun among the senses of any subject the module files a noun reading for.
  if (profile.copular && !profile.kind_hint.empty() && first) return AskedSenses(kb, word, profile.kind_hint, facts);
  if (phrase.kind != PhraseKind::Unknown) {
    AskedSenses senses = AskedSenses::of_kind(kb, word, phrase.entities, phrase.kind, facts);
    if (senses.judges()) return senses;
  }
  if (!phrase.noun) return {};
  ModuleRowSet nouns;
  for (const EntityRef& ref : phrase.noun_readings) nouns.insert({ref.module_index, ref.entity_id});
  return AskedSenses::read_as_noun(kb, word, nouns, facts);
}

std::optional<bool> AskedSenses::judge(ModuleRow entity) const {
  if (!any_fits_) return std::nullopt;
  const auto found = senses_.find(entity);
  if (found == senses_.end()) return std::nullopt;
  return found->second;
}

}  // namespace tolvaran
