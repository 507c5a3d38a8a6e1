#pragma once
// English stems of lower-case words, through the Snowball (Porter2) stemmer.
#include <string>
#include <string_view>

namespace tolvaran {

// The word's English stem. Left unchanged: words shorter than 4 bytes, words with an ASCII
// digit, words with any byte outside ASCII. No case folding happens here. Never fails: should
// the stemmer be unavailable, the word comes back unchanged.
std::string stem_word(std::string_view word);

}  // namespace tolvaran
