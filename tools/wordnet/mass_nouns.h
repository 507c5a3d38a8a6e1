#pragma once
// Noun senses that are mostly uncountable and so take no article in a sentence: "Warfarin is a
// kind of anticoagulant", "Caffeine is a substance in tea", "Melancholy is a kind of sadness".
// A noun sense is one when
//  - its lexicographer file is one whose nouns name stuff, qualities or conditions rather than
//    things: noun.substance ("iron", "caffeine"), noun.feeling ("melancholy"), noun.state
//    ("pregnancy", "nausea"), noun.attribute ("weight") or noun.process ("cleavage"), or
//  - its broader terms reach a drink, a flavouring, meat, a dairy product or leafy greens
//    (noun.food: "tea", "garlic" the seasoning, "beef", "milk", "spinach"), or
//  - its broader terms reach "drug" (noun.artifact) and it has no narrower kinds of its own: a
//    particular drug ("warfarin"), not a class of drugs ("an anticoagulant"), or
//  - it is a usage class that names a kind of language (noun.communication: "Cop is classed as
//    slang", "dialect", "irony", "wit").
// Other nouns keep theirs: "A garlic is a kind of alliaceous plant", "A peanut is a kind of
// edible nut", "A dog is a kind of canine".
#include <cstddef>
#include <vector>

#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::wordnet {

class MassNouns {
 public:
  explicit MassNouns(const Dictionary& dictionary);

  // Whether dictionary.synsets[synset] is a mass-noun sense; false for other parts of speech.
  bool contains(std::size_t synset) const { return synset < mass_.size() && mass_[synset]; }

 private:
  std::vector<bool> mass_;
};

}  // namespace tolvaran::wordnet
