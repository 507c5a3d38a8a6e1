#pragma once
// The kind of answer a question wants, decided by fixed cue words; the first rule that holds wins.
#include <optional>
#include <span>
#include <string>

#include "src/answer/question/question_intent.h"
#include "src/answer/question/question_phrase.h"
#include "src/answer/question/question_profile.h"

namespace tolvaran {

// Reads the question's tokens, its phrases (subject phrases and leftover words, before any
// aspect phrase), the relation name the question names, if any, and whether its frame asks about
// risks (frame_asks_about_risks).
QuestionIntent classify_intent(std::span<const std::string> tokens, std::span<const QuestionPhrase> phrases,
                               const std::optional<std::string>& relation_hint, bool about_risks);

// Whether the profile asks what a word means in so many words ("what does x mean", "define x",
// "the meaning of x"): one subject phrase and a dictionary word among the other phrases.
bool asks_meaning(const QuestionProfile& profile);

// Whether a question about sources asks for things taken as holders: foods, fruits, vegetables
// or plants ("foods high in iron", "which fruits have vitamin c"), not any source ("sources of
// magnesium").
bool asks_for_taken_holders(std::span<const std::string> tokens);

}  // namespace tolvaran
