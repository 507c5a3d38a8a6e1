#pragma once
// How the database's own glosses and example sentences use each word: every use, and the uses
// that count it as a thing of which there can be one or several: after "a", "an", "one", "each",
// "every" or "another" where the phrase ends with it ("a cold", not "a blood vessel"), or in a
// plural form ("crocodiles", "mice"). A word used often and never counted ("information",
// "advice", "rice") is a mass noun by the dictionary's own usage.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::wordnet {

struct NounUses {
  std::uint32_t all = 0;
  std::uint32_t counted = 0;
};

class WordUses {
 public:
  explicit WordUses(const Dictionary& dictionary);

  // The uses of the last word of `noun` (compared lower-cased): a compound is counted as its head
  // is ("garlic chive" as "chive").
  NounUses of(std::string_view noun) const;

 private:
  std::unordered_map<std::string, std::uint32_t> uses_;
  std::unordered_map<std::string, std::uint32_t> counted_;
  std::unordered_map<std::string, std::vector<std::string>> irregular_plurals_;  // lemma -> forms
};

// The last word of a noun of several words, the one that takes the plural: "sea horse" -> "horse".
std::string_view last_word(std::string_view noun);

// The regular plural of a lower-case noun: "box" -> "boxes", "berry" -> "berries", "dog" -> "dogs".
std::string regular_plural(std::string_view noun);

}  // namespace tolvaran::wordnet
