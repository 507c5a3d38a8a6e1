#pragma once
// Whether a question asks what helps its one subject ("what is good for headaches").
#include <span>
#include <string>

#include "src/answer/question/question_phrase.h"

namespace tolvaran {

// True when exactly one phrase is a subject phrase, the tokens before it hold no aspect word,
// and either they hold a help word or the question asks what to take ("what should i take",
// "what to use"). With `help_after`, for subjects that are or may be conditions, words after the
// first that ask for help count too ("a cold, anything that helps"), and more than one subject
// may be asked about ("jittery and tense").
bool seeks_remedy(std::span<const std::string> tokens, std::span<const QuestionPhrase> phrases,
                  bool help_after = false);

// Whether the words tell of a trouble rather than ask about it: no question is put (`asks` is
// false: no yes/no opening or tag) and no word asks one or names an aspect, and beside the one
// condition that `condition_phrases` holds as a subject stand other words that tell of it ("my
// husband gets insomnia after his late tennis matches", "nausea at mile 20 of every marathon").
// What helps is what the teller wants. A condition named alone ("nausea") tells nothing.
bool tells_trouble(std::span<const std::string> tokens, bool asks, std::span<const QuestionPhrase> condition_phrases);

}  // namespace tolvaran
