/*
 * Checks both ends of each caution fact against the question's subjects and collects the opposite
 * end, so a fact whose two ends are both named contributes both names.
 */
#include "src/answer/selection/cautioned_entities.h"

#include <algorithm>
#include <array>

#include "base/text/unicode.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/selection/subject_mentions.h"

namespace tolvaran {
namespace {

bool any_names(std::span<const QuestionSubject> subjects, std::string_view entity) {
  return std::any_of(subjects.begin(), subjects.end(),
                     [entity](const QuestionSubject& subject) { return subject_names_entity(subject, entity); });
}

}  // namespace

std::vector<std::string> find_cautioned_entities(std::span<const SupportingFact> facts,
                                                 std::span<const QuestionSubject> subjects) {
  std::vector<std::string> cautioned;
  // Blank names are dropped. The search compares names exactly, so two spellings that differ only
  // in case stay separate entries; the first occurrence fixes the place in the result.
  const auto add = [&cautioned](const std::string& name) {
    if (!trim_white_space(name).empty() && std::find(cautioned.begin(), cautioned.end(), name) == cautioned.end())
      cautioned.push_back(name);
  };
  for (const SupportingFact& fact : facts) {
    if (!is_caution_relation(fact.relation)) continue;
    if (any_names(subjects, fact.object)) add(fact.subject);
    if (any_names(subjects, fact.subject)) add(fact.object);
  }
  return cautioned;
}

}  // namespace tolvaran
