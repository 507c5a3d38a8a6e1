#include "src/answer/compose/summary_senses.h"

#include <algorithm>
#include <vector>

#include "base/text/unicode.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/scoring/name_words.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/words/question_tokens.h"

namespace tolvaran {
namespace {

// The first end of the facts, in answer order and subject before object, that scoring judged the
// sense of the phrase (the profile's phrase `index`) asked about.
std::optional<std::string> first_judged_sense(std::size_t index, std::span<const SupportingFact> facts) {
  if (index >= kSensePhraseBits) return std::nullopt;
  const std::uint32_t bit = std::uint32_t{1} << index;
  for (const SupportingFact& fact : facts) {
    if ((fact.subject_sense_of & bit) != 0) return to_lower(fact.subject);
    if ((fact.object_sense_of & bit) != 0) return to_lower(fact.object);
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
  for (const SupportingFact& fact : facts) {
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
  std::size_t index = 0;
  while (index < profile.phrases.size() && &profile.phrases[index] != &phrase) ++index;
  if (std::optional<std::string> judged = first_judged_sense(index, facts)) return judged;
  if (std::optional<std::string> noun = find_noun_reading_name(base, word)) return noun;
  if (!classified) return std::nullopt;
  return to_lower(*classified);
}

}  // namespace tolvaran
