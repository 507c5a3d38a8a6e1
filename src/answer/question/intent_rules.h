#pragma once
// The kind of answer a question wants, decided by fixed cue words; the first rule that holds wins.
#include <optional>
#include <span>
#include <string>

#include "src/answer/question/question_intent.h"
#include "src/answer/question/question_phrase.h"

namespace tolvaran {

// Reads the question's tokens, its phrases (subject phrases and leftover words, before any
// aspect phrase) and the relation name the question names, if any.
QuestionIntent classify_intent(std::span<const std::string> tokens, std::span<const QuestionPhrase> phrases,
                               const std::optional<std::string>& relation_hint);

}  // namespace tolvaran
