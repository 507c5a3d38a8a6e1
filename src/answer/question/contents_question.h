#pragma once
// Questions that ask what a thing holds: "what's in spinach", "what does spinach contain",
// "what is spinach made of", "ingredients of hummus". The thing asked about holds what the
// answer names, so the facts in which it is the holder answer it.
#include <span>
#include <string>

#include "src/answer/question/question_profile.h"

namespace tolvaran {

// Reads the question's form. When it asks what a subject phrase holds, marks the profile
// (asks_contents) and sets aside the form's own word ("made", "ingredients", "contain") where
// it was taken for a second subject. The intent stays: a thing that no fact says the contents
// of is still answered by what it is. Changes nothing otherwise.
void read_contents_question(std::span<const std::string> tokens, QuestionProfile& profile);

}  // namespace tolvaran
