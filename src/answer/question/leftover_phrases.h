#pragma once
// Leftover words: question tokens outside every subject phrase, each a weighted phrase of its
// own, and the promotion of the heaviest of them when no entity named a subject.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/answer/question/question_phrase.h"
#include "src/answer/question/relation_phrase.h"

namespace tolvaran {

// At most this many phrases in all once leftover words are added.
inline constexpr std::size_t kLeftoverPhraseLimit = 24;

// Appends each uncovered token that is not a stopword and not already a one-word phrase, in
// token order, until the list holds kLeftoverPhraseLimit phrases. Weight 0.5 inside the
// relation phrase or on the question's verb, else 0.1 for filler and aspect words and words
// that frame the question (frames_question), else 0.6. `covered` and `verbs` hold one flag per
// token.
void add_leftover_phrases(std::span<const std::string> tokens, const std::optional<RelationPhrase>& relation,
                          const std::vector<bool>& covered, const std::vector<bool>& verbs,
                          std::vector<QuestionPhrase>& phrases);

// When no phrase is a subject phrase: every phrase of the highest weight class present (0.6 or
// more, else 0.5 or more, else all) becomes a subject phrase of weight 1.0.
void promote_subject_phrases(std::vector<QuestionPhrase>& phrases);

}  // namespace tolvaran
