#pragma once
// Which lexicographer files' nouns read as mass nouns, by the glosses' evidence on the nouns of
// the file that they do use: of one-sense nouns of noun.act whose definitions do not open
// counted, about three in four that the glosses tell of are mass nouns ("barratry", "treason"),
// of noun.artifact one in six. A noun that the glosses never use is read as its file's nouns
// are where that share is clear.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

#include "tools/wordnet/word_uses.h"
#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::wordnet {

// What a noun word tells of itself by its own uses: a mass noun when the glosses use it at least
// kTellingUses times and never count it, or use it bare after a preposition and never count it;
// counted when its examples count it or the glosses count it in at least one use in
// kCountedShare; else nothing. Only a word of one noun sense tells: a word's uses are its
// senses' together.
enum class NounTells : std::uint8_t { kNothing, kMass, kCounted };
NounTells noun_tells(const Synset& synset, const std::string& word, const WordUses& uses);

class MassNounFiles {
 public:
  // `defined_counted` tells whether a synset's definition opens by counting it ("a card game
  // played with"): the nouns of a file so defined are told apart from the others.
  MassNounFiles(const Dictionary& dictionary, const WordUses& uses,
                const std::function<bool(const Synset&)>& defined_counted);

  // Whether the nouns of `lex_file`, defined counted or not, are clearly mass nouns.
  bool mass(std::uint32_t lex_file, bool defined_counted) const {
    return mass_.contains(key(lex_file, defined_counted));
  }

  // Whether enough of them tell and they are split: neither clearly mass nor clearly counted (at
  // least one in five mass nouns: noun.body 0.26, noun.communication 0.43; not noun.artifact,
  // 0.17), so that a noun of the file that tells nothing of itself may be either.
  bool split(std::uint32_t lex_file, bool defined_counted) const {
    return split_.contains(key(lex_file, defined_counted));
  }

  // Whether enough of them tell and they are clearly counted (fewer than one in five mass nouns:
  // noun.artifact, noun.animal).
  bool counted(std::uint32_t lex_file, bool defined_counted) const {
    return counted_.contains(key(lex_file, defined_counted));
  }

 private:
  static std::uint32_t key(std::uint32_t lex_file, bool defined_counted) {
    return lex_file * 2 + (defined_counted ? 1 : 0);
  }

  std::unordered_set<std::uint32_t> mass_;
  std::unordered_set<std::uint32_t> split_;
  std::unordered_set<std::uint32_t> counted_;
};

}  // namespace tolvaran::wordnet
