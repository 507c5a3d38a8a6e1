#pragma once
// The phrase that stands for the aspect a risk or amount question asks about, matched by any
// word of its list.
#include <cstddef>
#include <optional>

#include "src/answer/question/question_intent.h"
#include "src/answer/question/question_phrase.h"

namespace tolvaran {

// For Risk: ["side"] accepting the risk aspect words; for Amount: ["dose"] accepting the
// dosage words. Placed after the question's tokens (position = token count), weight 0.3, not a
// subject. None for every other intent.
std::optional<QuestionPhrase> make_aspect_phrase(QuestionIntent intent, std::size_t token_count);

}  // namespace tolvaran
