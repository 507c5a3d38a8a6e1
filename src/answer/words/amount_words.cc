#include "src/answer/words/amount_words.h"

#include <algorithm>

#include "src/answer/words/word_list_tests.h"

namespace tolvaran {

bool holds_ascii_digit(std::string_view word) {
  return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_amount_unit(std::string_view word) { return in_word_list(word, kAmountUnitWords); }

bool states_amount(std::span<const std::string> words) {
  return std::any_of(words.begin(), words.end(), [](const std::string& w) { return holds_ascii_digit(w); }) &&
         std::any_of(words.begin(), words.end(), [](const std::string& w) { return is_amount_unit(w); });
}

}  // namespace tolvaran
