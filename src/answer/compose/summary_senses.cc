#include "src/answer/compose/summary_senses.h"

#include <algorithm>
#include <vector>

#include "base/text/unicode.h"
#include "src/answer/entities/broader_terms.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/scoring/name_words.h"
#include "src/answer/facts/relation_families.h"

namespace tolvaran {
namespace {

// Whether the entity of that name reaches the kind in some module that holds it.
bool reaches_kind(const KnowledgeBase& base, const std::string& name, std::span<const std::string> kind) {
  return std::any_of(base.modules.begin(), base.modules.end(), [&](const ModuleHandle& module) {
    if (!module) return false;
    const auto id = find_entity_by_surface(*module, name);
    return id && reaches_broader_term(*module, *id, kind);
  });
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

std::optional<std::string> find_sense_in_facts(const KnowledgeBase& base, std::string_view word,
                                               std::span<const SupportingFact> facts, bool copular,
                                               std::span<const std::string> kind) {
  std::vector<std::string> named;  // senses in the order the facts name them, each once
  std::optional<std::string> classified;  // the first sense that a fact gives a broader term of
  for (const SupportingFact& fact : facts) {
    for (const std::string* end : {&fact.subject, &fact.object}) {
      if (!names_sense_of(*end, word) || std::find(named.begin(), named.end(), *end) != named.end()) continue;
      named.push_back(*end);
    }
    if (!classified && names_sense_of(fact.subject, word) && is_broader_term_relation(fact.relation))
      classified = fact.subject;
  }
  if (!copular) {
    if (named.empty()) return std::nullopt;
    return to_lower(named.front());
  }
  if (!kind.empty()) {
    for (const std::string& name : named)
      if (reaches_kind(base, name, kind)) return to_lower(name);
  }
  if (std::optional<std::string> noun = find_noun_reading_name(base, word)) return noun;
  if (!classified) return std::nullopt;
  return to_lower(*classified);
}

}  // namespace tolvaran
