#pragma once
// Whether a question asks what helps its one subject ("what is good for headaches").
#include <span>
#include <string>

#include "src/answer/question/question_phrase.h"

namespace tolvaran {

// True when exactly one phrase is a subject phrase, the tokens before it hold no aspect word,
// and either they hold a help word or the question asks what to take ("what should i take",
// "what to use").
bool seeks_remedy(std::span<const std::string> tokens, std::span<const QuestionPhrase> phrases);

}  // namespace tolvaran
