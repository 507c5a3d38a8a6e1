#include "tools/wordnet/mass_noun_files.h"

#include <string>
#include <unordered_map>

#include "base/text/ascii.h"
#include "tools/wordnet/gloss_text.h"
#include "tools/wordnet/word_uses.h"

namespace tolvaran::wordnet {
namespace {

// A noun tells of its file when the glosses use it at least kTellingUses times and never count
// it, or use it bare after a preposition and never count it (mass), or count it in at least one
// use in kCountedShare (counted): the thresholds by which a noun's own uses decide it.
// A file's nouns read as mass when at least kTellingNouns of them tell and more than three in
// five of those are mass nouns. The files fall apart there: process, cognition, act, state and
// attribute at 0.63 or more, the rest (phenomenon, time, relation, location, body ...) at 0.53 or less.
constexpr std::uint32_t kTellingNouns = 30;
constexpr std::uint32_t kMassShare = 3;
constexpr std::uint32_t kMassShareWhole = 5;
// A file's nouns are clearly counted when fewer than one in kCountedShareWhole of those that tell
// are mass nouns (artifacts 0.17, objects 0.06), and split between the two shares.
constexpr std::uint32_t kCountedShareWhole = 5;

struct Told {
  std::uint32_t mass = 0;
  std::uint32_t counted = 0;
};

bool is_capitalised(const std::string& word) { return !word.empty() && word[0] >= 'A' && word[0] <= 'Z'; }

}  // namespace

NounTells noun_tells(const Synset& synset, const std::string& word, const WordUses& uses) {
  const NounUses own = uses.own(word);
  if (uses.counted_in(gloss_examples(synset.gloss), word) ||
      (own.counted > 0 && std::uint64_t{own.counted} * kCountedShare >= own.all)) {
    return NounTells::kCounted;
  }
  const bool mass = own.counted == 0 && (own.all >= kTellingUses || (own.bare > 0 && own.bare >= own.definite));
  return mass ? NounTells::kMass : NounTells::kNothing;
}

MassNounFiles::MassNounFiles(const Dictionary& dictionary, const WordUses& uses,
                             const std::function<bool(const Synset&)>& defined_counted) {
  // A word's uses are its senses' together: only a word of one noun sense tells of its file.
  std::unordered_map<std::string, std::uint32_t> senses;
  for (const Synset& synset : dictionary.synsets) {
    if (synset.pos != 'n') continue;
    for (const std::string& word : synset.words) ++senses[ascii_lowered(word)];
  }
  std::unordered_map<std::uint32_t, Told> told;
  for (const Synset& synset : dictionary.synsets) {
    if (synset.pos != 'n') continue;
    const bool counted_definition = defined_counted(synset);
    for (const std::string& word : synset.words) {
      if (is_capitalised(word) || senses[ascii_lowered(word)] != 1) continue;
      const NounTells tells = noun_tells(synset, word, uses);
      if (tells == NounTells::kCounted) ++told[key(synset.lex_file, counted_definition)].counted;
      if (tells == NounTells::kMass) ++told[key(synset.lex_file, counted_definition)].mass;
    }
  }
  for (const auto& [file, nouns] : told) {
    const std::uint64_t all = std::uint64_t{nouns.mass} + nouns.counted;
    if (all < kTellingNouns) continue;
    if (std::uint64_t{nouns.mass} * kMassShareWhole > all * kMassShare) {
      mass_.insert(file);
    } else if (std::uint64_t{nouns.mass} * kCountedShareWhole >= all) {
      split_.insert(file);
    } else {
      counted_.insert(file);
    }
  }
}

}  // namespace tolvaran::wordnet
