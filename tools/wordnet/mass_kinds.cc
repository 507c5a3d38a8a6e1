#include "tools/wordnet/mass_kinds.h"

#include <string>
#include <unordered_map>

#include "base/text/ascii.h"
#include "tools/wordnet/mass_noun_files.h"

namespace tolvaran::wordnet {
namespace {

// A broader term's kinds read as mass when at least kTellingKinds of them tell and more than
// three in five of those are mass nouns, the share by which a class's names tell "the".
constexpr std::uint32_t kTellingKinds = 3;
constexpr std::uint32_t kKindMassShare = 3;
constexpr std::uint32_t kKindMassWhole = 5;
// They read as counted only when more than four in five are counted: of the dishes the glosses
// tell of, most are counted ("a casserole") and many are not ("jambalaya", "poi"); of the edible
// fruits, nearly all are.
constexpr std::uint32_t kKindCountedShare = 4;
constexpr std::uint32_t kKindCountedWhole = 5;

// A word with a capitalised word in it is a name ("Chinese silk") or a rank and a name ("genus
// Sedum", used bare as names are): it tells nothing of mass nouns.
bool has_capitalised_word(const std::string& word) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    if ((i == 0 || word[i - 1] == ' ') && word[i] >= 'A' && word[i] <= 'Z') return true;
  }
  return false;
}

}  // namespace

MassKinds::MassKinds(const Dictionary& dictionary, const WordUses& uses) : dictionary_(dictionary) {
  std::unordered_map<std::string, std::uint32_t> senses;
  for (const Synset& synset : dictionary.synsets) {
    if (synset.pos != 'n') continue;
    for (const std::string& word : synset.words) ++senses[ascii_lowered(word)];
  }
  struct Told {
    std::uint32_t mass = 0;
    std::uint32_t counted = 0;
  };
  std::unordered_map<std::uint32_t, Told> told;  // broader term's offset -> its kinds that tell
  for (const Synset& synset : dictionary.synsets) {
    if (synset.pos != 'n') continue;
    // A kind tells by the first of its words that tells.
    NounTells tells = NounTells::kNothing;
    for (const std::string& word : synset.words) {
      if (has_capitalised_word(word) || senses[ascii_lowered(word)] != 1) continue;
      tells = noun_tells(synset, word, uses);
      if (tells != NounTells::kNothing) break;
    }
    if (tells == NounTells::kNothing) continue;
    for (const Pointer& pointer : synset.pointers) {
      if (pointer.symbol != "@" || pointer.target_pos != 'n') continue;
      Told& kinds = told[pointer.target_offset];
      ++(tells == NounTells::kMass ? kinds.mass : kinds.counted);
    }
  }
  for (const auto& [broader, kinds] : told) {
    const std::uint64_t all = std::uint64_t{kinds.mass} + kinds.counted;
    if (all >= kTellingKinds && std::uint64_t{kinds.mass} * kKindMassWhole > all * kKindMassShare) {
      mass_broader_.insert(broader);
    }
    if (all >= kTellingKinds && std::uint64_t{kinds.counted} * kKindCountedWhole > all * kKindCountedShare) {
      counted_broader_.insert(broader);
    }
  }
}

bool MassKinds::mass(std::size_t synset) const { return has_broader_in(synset, mass_broader_); }

bool MassKinds::counted(std::size_t synset) const { return has_broader_in(synset, counted_broader_); }

bool MassKinds::has_broader_in(std::size_t synset, const std::unordered_set<std::uint32_t>& broader) const {
  if (synset >= dictionary_.synsets.size()) return false;
  const Synset& sense = dictionary_.synsets[synset];
  for (const Pointer& pointer : sense.pointers) {
    if (pointer.symbol == "@" && pointer.target_pos == 'n' && broader.contains(pointer.target_offset)) return true;
  }
  return false;
}

}  // namespace tolvaran::wordnet
