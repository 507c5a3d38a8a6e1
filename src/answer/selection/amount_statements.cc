#include "src/answer/selection/amount_statements.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

constexpr std::array<std::string_view, 25> kAmountUnitWords = {
    "mg",        "iu",        "mcg",        "ius",        "rda",        "dose",        "gram",
    "cups",      "doses",     "grams",      "daily",      "units",      "drops",       "dosage",
    "intake",    "dosages",   "teaspoon",   "capsules",   "servings",   "teaspoons",   "milligrams",
    "micrograms", "tablespoon", "recommended", "tablespoons"};

bool holds_ascii_digit(std::string_view word) {
  return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_amount_unit(std::string_view word) {
  return std::find(kAmountUnitWords.begin(), kAmountUnitWords.end(), word) != kAmountUnitWords.end();
}

}  // namespace

bool states_amount(std::string_view statement) {
  const std::vector<std::string> words = tokenize(statement);
  return std::any_of(words.begin(), words.end(), [](const std::string& w) { return holds_ascii_digit(w); }) &&
         std::any_of(words.begin(), words.end(), [](const std::string& w) { return is_amount_unit(w); });
}

}  // namespace tolvaran
