#pragma once
// Nouns written in the plural that name one thing and so take no article in a sentence:
// "Peanuts is a kind of sum", "Glasses is a kind of optical instrument", "Physics is a kind of
// natural science". A lower-case noun lemma is one when
//  - it ends in "ics", the ending of fields and practices ("physics", "acoustics"), or
//  - it ends in "s" (not "ss") and has a singular, by the exceptions file or by WordNet's own
//    detachment rules (s, ses -> s, xes -> x, zes -> z, ches -> ch, shes -> sh, ies -> y), that
//    is a noun written lower-case somewhere in the database and at least three letters long
//    (one- and two-letter "singulars" are letter names and symbols: "os" is no plural of "o");
// "X of Y" and "X per Y" are one when X is ("grains of paradise", "miles per hour", not "field of
// operations"); a noun of several words is one when its last word is ("baked goods", "cold
// cuts"), unless a conjunction or a preposition makes the words a phrase of their own ("fish and
// chips", "base on balls") or a number counts them ("15 minutes", one quarter of an hour); none
// is one of the known singulars that merely look plural ("species", "means", "a crossroads", "a
// glassworks", "a gasworks").
// Apart from these, a word ending in "s" of a sense that the database labels as used in the
// plural ("bifocals", "street clothes", "bath salts") is plural in form there, whose singular
// need not be a noun, unless the gloss says it takes a singular verb ("Epsom salts").
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::wordnet {

class PluralNouns {
 public:
  explicit PluralNouns(const Dictionary& dictionary);

  // `word` as a synset writes it; compared lower-cased.
  bool contains(std::string_view word) const;

  // Whether the database labels the sense of `synset` as used in the plural and `word`, one of
  // its words, is plural in form ("bloomers", not "bedspring" of "usually plural" bedsprings).
  bool labelled(std::size_t synset, std::string_view word) const;

 private:
  std::unordered_set<std::string> plurals_;
  std::unordered_set<std::size_t> labelled_;  // synsets labelled as used in the plural
};

}  // namespace tolvaran::wordnet
