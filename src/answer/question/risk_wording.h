#pragma once
// The words of risk: words that ask whether something is safe, harms, has side effects, interacts
// or is to be avoided, wherever they stand in a question.
#include <cstddef>
#include <span>
#include <string>

namespace tolvaran {

// Whether token i of the question's lower-cased tokens (question_tokens) is a word of risk:
// "safe", "toxic", "side" before "effects", "bad" before "for", "interact", "together", "avoid"
// before a thing (not "avoid catching a cold"), "warning" but not "warning signs".
bool is_risk_word_at(std::span<const std::string> tokens, std::size_t i);

// Whether the words are only a way of asking about risks ("too much", "together", "interact",
// "ok"), not a thing asked about: a dictionary may know them as words of their own.
bool is_risk_wording(std::span<const std::string> words);

}  // namespace tolvaran
