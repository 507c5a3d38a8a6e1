#include "tools/wordnet/mass_nouns.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/text/ascii.h"

namespace tolvaran::wordnet {
namespace {

// WordNet's lexicographer file numbers (the names of its lexnames file).
constexpr std::uint32_t kNounArtifact = 6;
constexpr std::uint32_t kNounAttribute = 7;
constexpr std::uint32_t kNounCommunication = 10;
constexpr std::uint32_t kNounFeeling = 12;
constexpr std::uint32_t kNounFood = 13;
constexpr std::uint32_t kNounProcess = 22;
constexpr std::uint32_t kNounState = 26;
constexpr std::uint32_t kNounSubstance = 27;

constexpr auto kMassFiles =
    std::to_array<std::uint32_t>({kNounAttribute, kNounFeeling, kNounProcess, kNounState, kNounSubstance});

// Senses that mark nouns naming stuff, by the synset's first word and lexicographer file.
enum class Covers : std::uint8_t {
  kEveryNounBelow,        // every noun whose broader terms reach the sense ("tea", below "beverage")
  kParticularNounsBelow,  // those of them without narrower kinds ("warfarin", below "drug")
  kItself,                // the sense alone: a usage class naming a kind of language ("classed as slang")
};
struct MassTerm {
  std::uint32_t lex_file;
  std::string_view word;
  Covers covers;
};
constexpr auto kMassTerms = std::to_array<MassTerm>({
    {kNounFood, "beverage", Covers::kEveryNounBelow},
    {kNounFood, "flavorer", Covers::kEveryNounBelow},
    {kNounFood, "meat", Covers::kEveryNounBelow},
    {kNounFood, "dairy product", Covers::kEveryNounBelow},
    {kNounFood, "greens", Covers::kEveryNounBelow},
    {kNounArtifact, "drug", Covers::kParticularNounsBelow},
    {kNounCommunication, "slang", Covers::kItself},
    {kNounCommunication, "dialect", Covers::kItself},
    {kNounCommunication, "irony", Covers::kItself},
    {kNounCommunication, "wit", Covers::kItself},
});

// What the broader terms of a sense reach, as bits.
constexpr std::uint8_t kBelowEvery = 1;
constexpr std::uint8_t kBelowParticular = 2;

std::optional<Covers> mass_term(const Synset& synset) {
  for (const MassTerm& term : kMassTerms) {
    if (synset.lex_file == term.lex_file && equals_ignoring_ascii_case(synset.words[0], term.word)) return term.covers;
  }
  return std::nullopt;
}

// The bits that a sense passes on to the nouns directly below it, beside those it reaches.
std::uint8_t bits_below(const Synset& synset) {
  switch (mass_term(synset).value_or(Covers::kItself)) {
    case Covers::kEveryNounBelow: return kBelowEvery;
    case Covers::kParticularNounsBelow: return kBelowParticular;
    case Covers::kItself: return 0;
  }
  return 0;
}

bool is_broader_pointer(const Pointer& pointer) {
  return pointer.target_pos == 'n' && (pointer.symbol == "@" || pointer.symbol == "@i");
}

}  // namespace

MassNouns::MassNouns(const Dictionary& dictionary) {
  const std::vector<Synset>& synsets = dictionary.synsets;
  std::unordered_map<std::uint32_t, std::size_t> nouns;  // offset -> synset
  for (std::size_t i = 0; i < synsets.size(); ++i) {
    if (synsets[i].pos == 'n') nouns.emplace(synsets[i].offset, i);
  }
  const auto broader = [&](std::size_t i, std::size_t p) -> std::optional<std::size_t> {
    const Pointer& pointer = synsets[i].pointers[p];
    if (!is_broader_pointer(pointer)) return std::nullopt;
    const auto found = nouns.find(pointer.target_offset);
    if (found == nouns.end()) return std::nullopt;
    return found->second;
  };

  // reached[i]: the bits that the broader terms of synset i reach, by a depth-first walk with
  // its own stack, since a damaged file may hold long chains or cycles (a cycle is cut where it
  // closes).
  enum class Walk : std::uint8_t { kNew, kOpen, kDone };
  std::vector<Walk> walk(synsets.size(), Walk::kNew);
  std::vector<std::uint8_t> reached(synsets.size(), 0);
  for (std::size_t start = 0; start < synsets.size(); ++start) {
    if (synsets[start].pos != 'n' || walk[start] != Walk::kNew) continue;
    std::vector<std::pair<std::size_t, std::size_t>> stack = {{start, 0}};  // synset, next pointer
    walk[start] = Walk::kOpen;
    while (!stack.empty()) {
      const std::size_t i = stack.back().first;
      const std::size_t p = stack.back().second++;
      if (p < synsets[i].pointers.size()) {
        if (const auto target = broader(i, p); target && walk[*target] == Walk::kNew) {
          walk[*target] = Walk::kOpen;
          stack.emplace_back(*target, 0);
        }
        continue;
      }
      for (std::size_t q = 0; q < synsets[i].pointers.size(); ++q) {
        if (const auto target = broader(i, q); target && walk[*target] == Walk::kDone) {
          reached[i] |= reached[*target] | bits_below(synsets[*target]);
        }
      }
      walk[i] = Walk::kDone;
      stack.pop_back();
    }
  }

  mass_.assign(synsets.size(), false);
  for (std::size_t i = 0; i < synsets.size(); ++i) {
    const Synset& synset = synsets[i];
    if (synset.pos != 'n') continue;
    const bool has_kinds = std::any_of(synset.pointers.begin(), synset.pointers.end(),
                                       [](const Pointer& pointer) { return pointer.symbol == "~"; });
    mass_[i] = std::find(kMassFiles.begin(), kMassFiles.end(), synset.lex_file) != kMassFiles.end() ||
               mass_term(synset) == Covers::kItself || (reached[i] & kBelowEvery) != 0 ||
               ((reached[i] & kBelowParticular) != 0 && !has_kinds);
  }
}

}  // namespace tolvaran::wordnet
