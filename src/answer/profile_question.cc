/*
 * Turns a question into its profile in steps that build on each other. Entity matches are first
 * sorted into subjects, aspects and verbs; subject matches then give phrases, and the words they
 * leave uncovered become leftover phrases. Only when that list is complete are missing subjects
 * promoted and the intent read from it. The aspect phrase, which depends on the intent, comes
 * last.
 */
#include "src/answer/profile_question.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "src/answer/aspect_phrase.h"
#include "src/answer/entity_matching.h"
#include "src/answer/entity_ref.h"
#include "src/answer/intent_rules.h"
#include "src/answer/leftover_phrases.h"
#include "src/answer/question_frame_words.h"
#include "src/answer/question_tokens.h"
#include "src/answer/relation_phrase.h"
#include "src/answer/remedy_flag.h"
#include "src/answer/subject_phrases.h"
#include "src/answer/word_list_tests.h"

namespace tolvaran {
namespace {

constexpr auto kCopulas = std::to_array<std::string_view>({"is", "are"});

// Turns start and length into a half-open range: start 2 and length 3 give {2, 5}.
TokenRange match_range(const EntityMatch& match) {
  return {static_cast<std::size_t>(match.start), static_cast<std::size_t>(match.start + match.length)};
}

}  // namespace

// Each match starts as a subject. Only matches that are no aspect and give a subject phrase get a
// trimmed range; the others keep the default one. The verb search needs the ranges of all matches
// at once, so it runs after the first loop, and its finding replaces whatever role was set there.
std::vector<MatchRole> classify_matches(const KnowledgeBase& base, std::span<const std::string> tokens,
                                        std::span<const EntityMatch> matches,
                                        const std::optional<RelationPhrase>& relation) {
  std::vector<MatchRole> roles(matches.size(), MatchRole::Subject);
  std::vector<TokenRange> ranges(matches.size());
  for (std::size_t m = 0; m < matches.size(); ++m) {
    if (is_aspect_match(base, matches[m])) {
      roles[m] = MatchRole::Aspect;
    } else if (gives_subject_phrase(tokens, match_range(matches[m]), relation)) {
      ranges[m] = trim_subject_range(tokens, match_range(matches[m]), relation);
    }
  }
  const std::vector<bool> verbs = find_question_verbs(tokens, ranges, relation);
  for (std::size_t m = 0; m < matches.size(); ++m)
    if (verbs[m]) roles[m] = MatchRole::Verb;
  return roles;
}

QuestionProfile profile_question(const KnowledgeBase& base, std::string_view question) {
  const std::vector<std::string> tokens = question_tokens(question);
  // Matches and relation are found in the same token list, so their positions agree.
  return profile_question(base, tokens, match_entities(base, tokens), find_relation_phrase(base, tokens));
}

QuestionProfile profile_question(const KnowledgeBase& base, std::span<const std::string> tokens,
                                 std::span<const EntityMatch> matches, const std::optional<RelationPhrase>& relation) {
  QuestionProfile profile;
  if (relation) {
    profile.relation_hint = relation->relation;
    profile.relation_start = relation->start;
    // Set only when the relation phrase opens the question with "is" or "are".
    profile.copular = relation->start == 0 && in_word_list(tokens.front(), kCopulas);
  }

  // Shared by all subject matches, then read by the leftover step, which passes over covered
  // tokens.
  std::vector<bool> covered(tokens.size(), false);
  std::vector<bool> verb_tokens(tokens.size(), false);
  const std::vector<MatchRole> roles = classify_matches(base, tokens, matches, relation);
  for (std::size_t m = 0; m < matches.size(); ++m) {
    const TokenRange range = match_range(matches[m]);
    if (roles[m] == MatchRole::Subject) add_subject_phrases(tokens, range, relation, covered, profile.phrases);
    if (roles[m] != MatchRole::Verb) continue;
    // Verb tokens are only flagged, not covered, so they can still become leftover phrases.
    for (std::size_t i = range.begin; i < range.end && i < verb_tokens.size(); ++i) verb_tokens[i] = true;
  }
  add_leftover_phrases(tokens, relation, covered, verb_tokens, profile.phrases);
  promote_subject_phrases(profile.phrases);

  profile.intent = classify_intent(tokens, profile.phrases, profile.relation_hint);
  profile.seeks_remedy = seeks_remedy(tokens, profile.phrases);
  // Only General gives way here; a more specific intent stays even when a remedy is sought.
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
  // The sort moves references, not phrases, and keeps ties in list order: positions 4, 1, 4 become
  // 1, then the first 4, then the second.
  std::stable_sort(subjects.begin(), subjects.end(),
                   [](const QuestionPhrase& a, const QuestionPhrase& b) { return a.position < b.position; });
  return subjects;
}

}  // namespace tolvaran
