/*
 * Turns count lines, each naming its sense by a text key, into numbers found by synset index and
 * word number. The constructor builds the keys of the dictionary's words, maps them to slots and
 * files the counts under those slots; the two queries only read that table. They go back to the
 * dictionary for the words, so it must outlive this object and keep its synsets in order.
 */
#include "tools/wordnet/sense_uses.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "base/text/ascii.h"

namespace tolvaran::wordnet {
namespace {

constexpr std::uint64_t kAmbiguous = ~std::uint64_t{0};

// The word number has the low 16 bits, so it must stay below 65536: synset 3, word 2 gives 196610.
std::uint64_t word_slot(std::size_t synset, std::size_t word) { return (std::uint64_t{synset} << 16) | word; }

char synset_type(char pos) {
  switch (pos) {
    case 'n': return '1';
    case 'v': return '2';
    case 'a': return '3';
    case 'r': return '4';
    default: return '5';
  }
}

std::string key_lemma(std::string_view word) {
  std::string lemma = ascii_lowered(word);
  for (char& c : lemma) {
    if (c == ' ') c = '_';
  }
  return lemma;
}

}  // namespace

SenseUses::SenseUses(const Dictionary& dictionary) : dictionary_(dictionary) {
  if (dictionary.sense_counts.empty()) return;
  const std::vector<Synset>& synsets = dictionary.synsets;
  std::unordered_map<std::uint32_t, std::size_t> adjectives;  // offset -> synset, for satellites' heads
  for (std::size_t i = 0; i < synsets.size(); ++i) {
    // Only adjectives go in, since an offset is unique only within the data file of one part of
    // speech.
    if (synsets[i].pos == 'a' || synsets[i].pos == 's') adjectives.emplace(synsets[i].offset, i);
  }
  // "head_word:head_id" of a satellite; empty fields for every other synset.
  const auto head_fields = [&](const Synset& synset) -> std::optional<std::string> {
    // With the colon of the key format this ends a key in two colons, as in "dog%1:05:00::".
    if (synset.pos != 's') return ":";
    for (const Pointer& pointer : synset.pointers) {
      if (pointer.symbol != "&") continue;
      const auto head = adjectives.find(pointer.target_offset);
      if (head == adjectives.end()) return std::nullopt;
      const Synset& head_synset = synsets[head->second];
      if (head_synset.lex_ids.empty()) return std::nullopt;
      return fmt::format("{}:{:02}", key_lemma(head_synset.words[0]), head_synset.lex_ids[0]);
    }
    return std::nullopt;
  };

  std::unordered_map<std::string, std::uint64_t> slots;  // sense key -> word slot
  for (std::size_t i = 0; i < synsets.size(); ++i) {
    const Synset& synset = synsets[i];
    const auto head = head_fields(synset);
    // A satellite whose head can't be found has no key to build, so its words stay uncounted.
    if (!head) continue;
    for (std::size_t w = 0; w < synset.words.size() && w < synset.lex_ids.size(); ++w) {
      std::string key = fmt::format("{}%{}:{:02}:{:02}:{}", key_lemma(synset.words[w]), synset_type(synset.pos),
                                    synset.lex_file, synset.lex_ids[w], *head);
      const auto [slot, added] = slots.emplace(std::move(key), word_slot(i, w));
      // The mark stays in the map, as erasing the key would let a third word claim it.
      if (!added) slot->second = kAmbiguous;
    }
  }
  for (const SenseCount& line : dictionary.sense_counts) {
    const auto slot = slots.find(line.sense_key);
    if (slot == slots.end() || slot->second == kAmbiguous) continue;
    // A key listed twice is a damaged line; the larger count stands.
    std::uint32_t& count = counts_[slot->second];
    count = std::max(count, line.count);
  }
}

std::uint32_t SenseUses::count(std::size_t synset, std::string_view word) const {
  if (counts_.empty() || synset >= dictionary_.synsets.size()) return 0;
  const std::vector<std::string>& words = dictionary_.synsets[synset].words;
  for (std::size_t w = 0; w < words.size(); ++w) {
    if (!equals_ignoring_ascii_case(words[w], word)) continue;
    const auto found = counts_.find(word_slot(synset, w));
    return found == counts_.end() ? 0 : found->second;
  }
  return 0;
}

std::uint32_t SenseUses::total(std::size_t synset) const {
  if (counts_.empty() || synset >= dictionary_.synsets.size()) return 0;
  // Summed in 64 bits and capped at the end, so a huge total stays at the 32-bit maximum instead
  // of wrapping round to a small one.
  std::uint64_t sum = 0;
  for (std::size_t w = 0; w < dictionary_.synsets[synset].words.size(); ++w) {
    if (const auto found = counts_.find(word_slot(synset, w)); found != counts_.end()) sum += found->second;
  }
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace tolvaran::wordnet
