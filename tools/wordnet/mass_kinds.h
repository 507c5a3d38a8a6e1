#pragma once
// Which broader terms' kinds read as mass nouns, by the kinds the glosses do use: of the fabrics
// the glosses tell of, most are used bare ("made of silk", "a shirt of linen"), so a fabric they
// never use ("georgette") is stuff as well; of the games, most are named bare ("such as poker").
// The evidence of a noun's nearest kin, where enough of them tell, before that of its whole
// lexicographer file (MassNounFiles).
#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "tools/wordnet/word_uses.h"
#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::wordnet {

class MassKinds {
 public:
  MassKinds(const Dictionary& dictionary, const WordUses& uses);

  // Whether the other kinds of a broader term of dictionary.synsets[synset] that the glosses use
  // are clearly mass nouns.
  bool mass(std::size_t synset) const;
  // Whether they are clearly counted: "an apple", "a pear", so "a medlar".
  bool counted(std::size_t synset) const;

 private:
  bool has_broader_in(std::size_t synset, const std::unordered_set<std::uint32_t>& broader) const;

  const Dictionary& dictionary_;
  std::unordered_set<std::uint32_t> mass_broader_;  // offsets of broader terms whose kinds are mass
  std::unordered_set<std::uint32_t> counted_broader_;  // offsets of broader terms whose kinds are counted
};

}  // namespace tolvaran::wordnet
