#pragma once
// Singular candidate forms of a phrase whose last word may be an English plural.
#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {

// Forms of the phrase with its last word singularised, in the order to try them: "-ies" to "-y"
// first; a word ending in "-es" loses "-es" and then "-s" after "x", "z", "ch", "sh" or "o"
// ("boxes", "tomatoes"), "-s" and then "-es" after "s" ("doses", "buses"), and only "-s" after
// anything else ("spices" is no plural of "spic"); any other word ending in "s" loses it. None
// when the last word is shorter than 4 bytes, holds a non-ASCII byte or ends in "ss", "us" or
// "is". "berries" gives berry, berrie; "green apples" gives green apple.
std::vector<std::string> add_word_forms(std::string_view phrase);

}  // namespace tolvaran
