/*
 * Classifies single words by their characters or by fixed word lists, and builds the test for a
 * whole list from these. states_amount scans the list once for a digit and once for a unit, so the
 * two may stand apart and in either order: "2" and "capsules" satisfy it in "2 capsules daily".
 */
#include "src/answer/words/amount_words.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "src/answer/words/word_list_tests.h"

namespace tolvaran {
namespace {

// Numbers said in words.
constexpr auto kNumberWords = std::to_array<std::string_view>(
    {"two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve", "twenty", "fifty",
     "hundred", "thousand", "couple", "dozen", "half"});

}  // namespace

bool is_number(std::string_view token) {
  if (in_word_list(token, kNumberWords)) return true;
  // "2.5" and "1,000" pass, while "500mg" stops at the "m". The cast matters because isdigit is
  // undefined for negative char values.
  return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.' || c == ',';
  });
}

bool holds_ascii_digit(std::string_view word) {
  return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_amount_unit(std::string_view word) { return in_word_list(word, kAmountUnitWords); }

bool states_amount(std::span<const std::string> words) {
  return std::any_of(words.begin(), words.end(), [](const std::string& w) { return holds_ascii_digit(w); }) &&
         std::any_of(words.begin(), words.end(), [](const std::string& w) { return is_amount_unit(w); });
}

}  // namespace tolvaran
