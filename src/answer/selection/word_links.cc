/*
 * Turns a fact into a WordLink and compares two of them, so that facts tying one pair of words can
 * be recognised. describe_word_link first checks that the relation is in the strength table, then
 * subtracts the relation's own surface words, which RelationSurfaceWords caches, from the claim's
 * words. links_same_words then matches on the entities or on the words left over.
 */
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

// Being listed is what makes a relation one that links words. Strength 0 still counts, since
// describe_word_link tests whether there is a value, not its size.
constexpr auto kWordRelations = std::to_array<RelationStrength>({
    {"EQUIVALENT_TO", 3},
    {"ANTONYM_OF", 2},
    {"SIMILAR_TO", 1},
    {"ALSO_SEE", 0},
    {"RELATED_IN_FORM", 0},
    {"PERTAINS_TO", 0},
});

// The content words of the statement that are none of `surface_words`, if two or more.
SortedWords linked_words(const SortedWords& statement_words, const SortedWords& surface_words) {
  SortedWords words;
  // set_difference needs both inputs sorted the same way, which build_word_set provides. Taking
  // {"similar"} from {"felicit", "happi", "similar"} leaves the pair {"felicit", "happi"}.
  std::set_difference(statement_words.begin(), statement_words.end(), surface_words.begin(), surface_words.end(),
                      std::back_inserter(words));
  // A single word left over is no pair; kept, it would match every other fact of the module
  // reduced to that word.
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

const SortedWords& RelationSurfaceWords::of(const KnowledgeBase& kb, std::uint64_t module, std::string_view relation) {
  auto& of_module = words_[module];
  if (const auto found = of_module.find(relation); found != of_module.end()) return found->second;
  std::vector<std::string> words;
  if (const ModuleFile* const file = kb.module_at(module)) {
    const auto& names = file->relation_names;
    const auto name = std::find(names.begin(), names.end(), relation);
    const auto at = static_cast<std::size_t>(name - names.begin());
    if (name != names.end() && at < file->relation_surfaces.size()) {
      for (const std::string& surface : file->relation_surfaces[at]) {
        for (std::string& word : collect_content_words(surface)) words.push_back(std::move(word));
      }
    }
  }
  // An empty set is stored too, so a module or relation that is not found is looked up once. Map
  // nodes do not move, so the returned reference survives later insertions.
  return of_module.emplace(std::string(relation), build_word_set(std::move(words))).first->second;
}

WordLink describe_word_link(const KnowledgeBase& kb, const ScoredFact& fact, const ClaimWords& claim,
                            RelationSurfaceWords& surfaces) {
  if (!word_link_strength(fact.fact.relation)) return {};
  return WordLink{fact.module_position, fact.fact.relation, claim.subject, claim.object,
                  linked_words(claim.words, surfaces.of(kb, fact.module_position, fact.fact.relation))};
}

bool links_same_words(const WordLink& a, const WordLink& b) {
  if (a.module != b.module) return false;
  // Testing only `a` is enough, because the comparisons that follow carry both conditions over to
  // `b`. The empty link of a relation outside the table fails here and again on its empty words.
  const bool same_entities = !a.subject.empty() && a.subject != a.object &&
                             ((a.subject == b.subject && a.object == b.object) ||
                              (a.subject == b.object && a.object == b.subject));
  if (same_entities && a.relation == b.relation) return true;
  // The relation is left out here, so one pair of words matches across different relations.
  return !a.words.empty() && a.words == b.words;
}

}  // namespace tolvaran
