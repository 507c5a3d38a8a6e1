#include "src/answer/compose/summary_senses.h"

#include <algorithm>
#include <vector>

#include "base/text/unicode.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/scoring/name_words.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/scoring/asked_senses.h"
#include "src/answer/words/question_tokens.h"
#include "src/modules/row_lookups.h"

namespace tolvaran {
namespace {

// The first end of the facts, in answer order and subject before object, whose entity the judge
// takes for a sense asked about.
std::optional<std::string> first_judged_sense(const KnowledgeBase& base, const AskedSenses& asked,
                                              std::span<const SupportingFact> facts) {
  for (const SupportingFact& fact : facts) {
    if (!fact.stored_at) continue;
    const ModuleFile* module = base.module_at(fact.stored_at->module);
    const std::optional<FactRow> row = module ? read_fact_row(*module, fact.stored_at->id) : std::nullopt;
    if (!row) continue;
    if (asked.judge({fact.stored_at->module, row->subject_id}).value_or(false)) return to_lower(fact.subject);
    if (asked.judge({fact.stored_at->module, row->object_id}).value_or(false)) return to_lower(fact.object);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> find_noun_reading_name(const KnowledgeBase& base, std::string_view word) {
  for (const ModuleHandle& module : base.modules) {
    if (!module) continue;
    if (const auto id = find_noun_reading(*module, word)) {
      std::string name = to_lower(read_entity_name(*module, *id));
      if (!name.empty()) return name;
    }
  }
  return std::nullopt;
}

std::optional<std::string> find_sense_in_facts(const KnowledgeBase& base, const QuestionProfile& profile,
                                               const QuestionPhrase& phrase, std::span<const SupportingFact> facts) {
  const std::string word = join_tokens(phrase.words);
  std::optional<std::string> named;       // the first sense the facts name
  std::optional<std::string> classified;  // the first sense that a fact gives a broader term of
  std::vector<ModuleRow> rows;
  for (const SupportingFact& fact : facts) {
    if (fact.stored_at) rows.push_back(*fact.stored_at);
    for (const std::string* end : {&fact.subject, &fact.object}) {
      if (!named && names_sense_of(*end, word)) named = *end;
    }
    if (!classified && names_sense_of(fact.subject, word) && is_broader_term_relation(fact.relation))
      classified = fact.subject;
  }
  if (!profile.copular) {
    if (!named) return std::nullopt;
    return to_lower(*named);
  }
  if (std::optional<std::string> judged = first_judged_sense(base, judge_phrase_senses(base, profile, phrase, rows), facts))
    return judged;
  if (std::optional<std::string> noun = find_noun_reading_name(base, word)) return noun;
  if (!classified) return std::nullopt;
  return to_lower(*classified);
}

}  // namespace tolvaran
