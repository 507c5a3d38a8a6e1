#include "src/answer/profile_question.h"

#include <algorithm>
#include <optional>
#include <string>

#include "src/answer/aspect_phrase.h"
#include "src/answer/entity_matching.h"
#include "src/answer/entity_ref.h"
#include "src/answer/intent_rules.h"
#include "src/answer/leftover_phrases.h"
#include "src/answer/question_tokens.h"
#include "src/answer/relation_phrase.h"
#include "src/answer/remedy_flag.h"
#include "src/answer/subject_phrases.h"

namespace tolvaran {

QuestionProfile profile_question(const KnowledgeBase& base, std::string_view question) {
  const std::vector<std::string> tokens = question_tokens(question);
  return profile_question(base, tokens, match_entities(base, tokens), find_relation_phrase(base, tokens));
}

QuestionProfile profile_question(const KnowledgeBase& base, std::span<const std::string> tokens,
                                 std::span<const EntityMatch> matches, const std::optional<RelationPhrase>& relation) {
  QuestionProfile profile;
  if (relation) {
    profile.relation_hint = relation->relation;
    profile.relation_start = relation->start;
  }

  std::vector<bool> covered(tokens.size(), false);
  for (const EntityMatch& match : matches) {
    if (is_aspect_match(base, match)) continue;
    const TokenRange range{static_cast<std::size_t>(match.start), static_cast<std::size_t>(match.start + match.length)};
    add_subject_phrases(tokens, range, relation, covered, profile.phrases);
  }
  add_leftover_phrases(tokens, relation, covered, profile.phrases);
  promote_subject_phrases(profile.phrases);

  profile.intent = classify_intent(tokens, profile.phrases, profile.relation_hint);
  profile.seeks_remedy = seeks_remedy(tokens, profile.phrases);
  if (profile.seeks_remedy && profile.intent == QuestionIntent::General) profile.intent = QuestionIntent::Effect;
  if (std::optional<QuestionPhrase> aspect = make_aspect_phrase(profile.intent, tokens.size())) {
    profile.phrases.push_back(std::move(*aspect));
  }
  return profile;
}

std::vector<std::reference_wrapper<const QuestionPhrase>> select_subject_phrases(
    std::span<const QuestionPhrase> phrases) {
  std::vector<std::reference_wrapper<const QuestionPhrase>> subjects;
  for (const QuestionPhrase& phrase : phrases) {
    if (phrase.is_subject) subjects.emplace_back(phrase);
  }
  std::stable_sort(subjects.begin(), subjects.end(),
                   [](const QuestionPhrase& a, const QuestionPhrase& b) { return a.position < b.position; });
  return subjects;
}

}  // namespace tolvaran
