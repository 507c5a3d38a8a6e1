#pragma once
// Singular candidate forms of a phrase whose last word may be an English plural.
#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {

// Forms of the phrase with its last word singularised, in the order to try them: "-ies" to
// "-y", then without "-es", then without "-s" (each only when the word ends so). None when the
// last word is shorter than 4 bytes, holds a non-ASCII byte or ends in "ss", "us" or "is".
// "berries" gives berry, berri, berrie; "green apples" gives green appl, green apple.
std::vector<std::string> add_word_forms(std::string_view phrase);

}  // namespace tolvaran
