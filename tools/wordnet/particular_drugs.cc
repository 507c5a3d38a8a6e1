/*
 * Marks the noun synsets that lie somewhere under the artifact sense of "drug" and have no
 * narrower kinds, all in the constructor, so that a lookup afterwards is one flag test. Pointers
 * give file offsets, so these are first mapped to indices; a walk up the broader terms then
 * settles each noun once, and a last pass drops the classes. The flags share their indices with
 * the dictionary's synsets.
 */
#include "tools/wordnet/particular_drugs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/text/ascii.h"
#include "tools/wordnet/lexicographer_files.h"

namespace tolvaran::wordnet {
namespace {

bool is_drug(const Synset& synset) {
  return synset.lex_file == kNounArtifact && equals_ignoring_ascii_case(synset.words[0], "drug");
}

bool is_broader_pointer(const Pointer& pointer) {
  return pointer.target_pos == 'n' && (pointer.symbol == "@" || pointer.symbol == "@i");
}

}  // namespace

ParticularDrugs::ParticularDrugs(const Dictionary& dictionary) {
  const std::vector<Synset>& synsets = dictionary.synsets;
  std::unordered_map<std::uint32_t, std::size_t> nouns;  // offset -> synset
  for (std::size_t i = 0; i < synsets.size(); ++i) {
    // Only nouns are entered, since offsets are unique only within one part of speech.
    if (synsets[i].pos == 'n') nouns.emplace(synsets[i].offset, i);
  }
  const auto broader = [&](std::size_t i, std::size_t p) -> std::optional<std::size_t> {
    const Pointer& pointer = synsets[i].pointers[p];
    if (!is_broader_pointer(pointer)) return std::nullopt;
    const auto found = nouns.find(pointer.target_offset);
    if (found == nouns.end()) return std::nullopt;
    return found->second;
  };

  // below_drug[i]: whether the broader terms of synset i reach "drug", by a depth-first walk with
  // its own stack, since a damaged file may hold long chains or cycles (a cycle is cut where it
  // closes).
  enum class Walk : std::uint8_t { kNew, kOpen, kDone };
  std::vector<Walk> walk(synsets.size(), Walk::kNew);
  std::vector<bool> below_drug(synsets.size(), false);
  for (std::size_t start = 0; start < synsets.size(); ++start) {
    if (synsets[start].pos != 'n' || walk[start] != Walk::kNew) continue;
    std::vector<std::pair<std::size_t, std::size_t>> stack = {{start, 0}};  // synset, next pointer
    walk[start] = Walk::kOpen;
    while (!stack.empty()) {
      const std::size_t i = stack.back().first;
      // Both values are copied out and the position advanced before the push below, which may
      // reallocate the stack.
      const std::size_t p = stack.back().second++;
      if (p < synsets[i].pointers.size()) {
        if (const auto target = broader(i, p); target && walk[*target] == Walk::kNew) {
          walk[*target] = Walk::kOpen;
          stack.emplace_back(*target, 0);
        }
        continue;
      }
      // By now the broader terms not still open are done and their flags final. With warfarin
      // under anticoagulant under medicine under drug, medicine is set by is_drug and the flag
      // then passes down to warfarin; "drug" itself is not set by its own name.
      for (std::size_t q = 0; q < synsets[i].pointers.size(); ++q) {
        if (const auto target = broader(i, q); target && walk[*target] == Walk::kDone) {
          if (below_drug[*target] || is_drug(synsets[*target])) below_drug[i] = true;
        }
      }
      walk[i] = Walk::kDone;
      stack.pop_back();
    }
  }

  drugs_.assign(synsets.size(), false);
  for (std::size_t i = 0; i < synsets.size(); ++i) {
    const Synset& synset = synsets[i];
    if (synset.pos != 'n' || !below_drug[i]) continue;
    // The match is exact, so a synset whose only narrower pointers are "~i" still counts as
    // particular.
    drugs_[i] = std::none_of(synset.pointers.begin(), synset.pointers.end(),
                             [](const Pointer& pointer) { return pointer.symbol == "~"; });
  }
}

}  // namespace tolvaran::wordnet
