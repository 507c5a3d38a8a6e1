#pragma once
// Membership tests of tokens in fixed word lists. Words compare byte for byte.
#include <span>
#include <string>
#include <string_view>

namespace tolvaran {

using WordList = std::span<const std::string_view>;

// True when `word` equals an entry of `list`.
bool in_word_list(std::string_view word, WordList list);

// True when any token equals a word of `list`.
bool has_word_from(std::span<const std::string> tokens, WordList list);

// True when some token equals `word` and the token right after it equals a word of `followers`.
bool has_word_pair(std::span<const std::string> tokens, std::string_view word, WordList followers);

}  // namespace tolvaran
