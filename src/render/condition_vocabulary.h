#pragma once
// The fixed vocabulary of health conditions, and the test whether a text names one. The HTTP
// service uses it to decide where product suggestions link.
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "src/answer/compose/summary_composition.h"

namespace tolvaran {

// Compared case-sensitively: only the capitalised forms count.
inline constexpr std::array<std::string_view, 9> kConditionAbbreviations = {
    "AIDS", "MS", "ALS", "ADD", "PAD", "RA", "SAD", "CAD", "TB"};

// 345 distinct names of one to four lower-case ASCII words, variant spellings included.
std::span<const std::string_view> condition_names();

// The vocabulary entry that `text` names as whole words, after dropping apostrophes and
// possessive s, turning other non-word characters into spaces and trying simple singulars of
// a phrase's last word; abbreviations anywhere win over names. None when there is none.
std::optional<std::string_view> match_conditions(std::string_view text);

// The answer's condition flag: the question names a condition, or else a summary heading or
// sentence does (section by section, heading before its sentences).
bool answer_names_condition(std::string_view question, std::span<const SummarySection> summary);

}  // namespace tolvaran
