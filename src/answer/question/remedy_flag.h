#pragma once
// Whether a question asks what helps its one subject ("what is good for headaches").
#include <span>
#include <string>

#include "src/answer/question/question_phrase.h"

namespace tolvaran {

// True when exactly one phrase is a subject phrase, the tokens before it hold no aspect word,
// and either they hold a help word or the question asks what to take ("what should i take",
// "what to use"). With `help_after`, for a subject known to be a condition, words after it that
// ask for help count too ("a cold, anything that helps").
bool seeks_remedy(std::span<const std::string> tokens, std::span<const QuestionPhrase> phrases,
                  bool help_after = false);

}  // namespace tolvaran
