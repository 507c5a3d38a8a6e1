#include "src/answer/selection/word_links.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

namespace tolvaran {
namespace {

struct RelationStrength {
  std::string_view relation;
  int strength;
};

constexpr auto kWordRelations = std::to_array<RelationStrength>({
    {"EQUIVALENT_TO", 3},
    {"ANTONYM_OF", 2},
    {"SIMILAR_TO", 1},
    {"ALSO_SEE", 0},
    {"RELATED_IN_FORM", 0},
    {"PERTAINS_TO", 0},
});

// The content words of the statement that are none of the words of its relation's surfaces.
SortedWords linked_words(const ModuleFile* module, std::string_view relation, const SortedWords& statement_words) {
  if (module == nullptr) return {};
  const auto& names = module->relation_names;
  const auto name = std::find(names.begin(), names.end(), relation);
  if (name == names.end()) return {};
  const auto at = static_cast<std::size_t>(name - names.begin());
  std::vector<std::string> surface_words;
  if (at < module->relation_surfaces.size()) {
    for (const std::string& surface : module->relation_surfaces[at]) {
      for (std::string& word : collect_content_words(surface)) surface_words.push_back(std::move(word));
    }
  }
  const SortedWords template_words = build_word_set(std::move(surface_words));
  SortedWords words;
  std::set_difference(statement_words.begin(), statement_words.end(), template_words.begin(), template_words.end(),
                      std::back_inserter(words));
  if (words.size() < 2) return {};
  return words;
}

}  // namespace

std::optional<int> word_link_strength(std::string_view relation) {
  for (const RelationStrength& entry : kWordRelations) {
    if (entry.relation == relation) return entry.strength;
  }
  return std::nullopt;
}

WordLink describe_word_link(const KnowledgeBase& kb, const ScoredFact& fact, const ClaimWords& claim) {
  if (!word_link_strength(fact.fact.relation)) return {};
  return WordLink{fact.module_position, fact.fact.relation, claim.subject, claim.object,
                  linked_words(kb.module_at(fact.module_position), fact.fact.relation, claim.words)};
}

bool links_same_words(const WordLink& a, const WordLink& b) {
  if (a.module != b.module) return false;
  const bool same_entities = !a.subject.empty() && a.subject != a.object &&
                             ((a.subject == b.subject && a.object == b.object) ||
                              (a.subject == b.object && a.object == b.subject));
  if (same_entities && a.relation == b.relation) return true;
  return !a.words.empty() && a.words == b.words;
}

}  // namespace tolvaran
