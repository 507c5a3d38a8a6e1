#pragma once
// What states an amount: a number beside a unit or a word of dosing ("500 mg", "2 capsules
// daily"). Questions and statements are read by the same words.
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace tolvaran {

// Units and words of dosing.
inline constexpr auto kAmountUnitWords = std::to_array<std::string_view>({
    "dose",     "doses",      "dosage",     "dosages",   "mg",          "mcg",      "iu",        "ius",
    "grams",    "gram",       "milligrams", "micrograms", "daily",      "rda",      "recommended", "intake",
    "units",    "teaspoon",   "teaspoons",  "tablespoon", "tablespoons", "capsules", "drops",     "cups",
    "servings"});

// Whether the word is a number: in digits ("500", "2.5") or in words ("two", "couple"), but "one",
// which is as often the pronoun ("can one take").
bool is_number(std::string_view word);

// Whether the word holds an ASCII digit ("500", "2000mg").
bool holds_ascii_digit(std::string_view word);

// Whether the word is a unit or a word of dosing.
bool is_amount_unit(std::string_view word);

// Whether the words hold a number and a unit or word of dosing.
bool states_amount(std::span<const std::string> words);

}  // namespace tolvaran
