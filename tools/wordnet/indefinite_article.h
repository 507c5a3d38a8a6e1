#pragma once
// "a" or "an" before a noun, by how the noun is spoken rather than by its first letter alone.
#include <string_view>

namespace tolvaran::wordnet {

// "an" before a vowel sound ("an apple", "an hour"), "a" otherwise ("a dog", "a unicorn",
// "a European", "a one-liner"). Reads the lower-case letters of the word's start.
std::string_view indefinite_article(std::string_view word);

}  // namespace tolvaran::wordnet
