#pragma once
// The article a noun takes as the subject or object of a sentence, by the dictionary's own
// evidence rather than by lists of words:
//  - none for a name: a scientific name ("Phyllostomus hastatus", "genus Monstera") or a proper
//    name whose first and last words are capitalised ("Canberra", "Line of Control"), except a
//    kind of person ("a Canadian"); a capitalised word before a common noun keeps the article
//    ("an African crocodile", "a May apple");
//  - none for a noun plural in form that names one thing ("peanuts", "crocodile tears");
//  - "the" for an adjective whose noun sense is defined as people ("the brave": "people who are
//    brave");
//  - none for a mass noun (countable()), "a" or "an" for any other noun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "tools/wordnet/particular_drugs.h"
#include "tools/wordnet/plural_nouns.h"
#include "tools/wordnet/word_uses.h"
#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::wordnet {

enum class Article : std::uint8_t { kIndefinite, kNone, kDefinite };

class NounArticles {
 public:
  explicit NounArticles(const Dictionary& dictionary);

  // The article of `word`, a word of noun sense dictionary.synsets[synset]; kNone for a synset
  // out of range.
  Article article(std::size_t synset, std::string_view word) const;

 private:
  bool countable(std::size_t synset, std::string_view word, int depth) const;
  bool is_scientific_name(std::string_view word) const;

  const Dictionary& dictionary_;
  const PluralNouns plurals_;
  const WordUses uses_;
  const ParticularDrugs drugs_;
  std::unordered_map<std::uint32_t, std::size_t> nouns_;  // offset -> synset, for broader terms
  std::unordered_set<std::string> genus_words_;           // "genus monstera", lower-cased
  std::unordered_set<std::string> adjectives_;            // adjective lemmas, lower-cased
};

}  // namespace tolvaran::wordnet
