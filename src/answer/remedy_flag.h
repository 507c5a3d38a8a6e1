#pragma once
// Whether a question asks what helps its one subject ("what is good for headaches").
#include <span>
#include <string>

#include "src/answer/question_phrase.h"

namespace tolvaran {

// True when exactly one phrase is a subject phrase and the tokens before it hold a help word
// and no aspect word.
bool seeks_remedy(std::span<const std::string> tokens, std::span<const QuestionPhrase> phrases);

}  // namespace tolvaran
