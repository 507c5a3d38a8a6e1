/*
 * Numbers the words of all phrases consecutively and builds a table from term to bit sets over
 * those numbers. The constructor fixes the numbering and the set size before it sets a bit,
 * because each bit's place depends on them. look_up hands out pointers into the index's own table,
 * so the index must outlive them.
 */
#include "src/answer/scoring/phrase_term_index.h"

#include <algorithm>

namespace tolvaran {

PhraseTermIndex::PhraseTermIndex(std::span<const QuestionPhrase> phrases) {
  std::size_t slots = 0;
  first_slots_.reserve(phrases.size());
  for (const QuestionPhrase& phrase : phrases) {
    // Phrases of 2 and 3 words start at slots 0 and 2, so word 1 of the second phrase is slot 3.
    first_slots_.push_back(slots);
    slots += phrase.words.size();
  }
  // Rounds up: 64 slots take one word, 65 take two.
  const std::size_t words = (slots + 63) / 64;
  const auto entry = [&](std::string_view term) -> TermSlots& {
    auto [found, added] = terms_.try_emplace(std::string(term));
    if (added) {
      found->second.matches.assign(words, 0);
      found->second.literal.assign(words, 0);
    }
    return found->second;
  };
  for (std::size_t p = 0; p < phrases.size(); ++p) {
    const QuestionPhrase& phrase = phrases[p];
    for (std::size_t i = 0; i < phrase.words.size(); ++i) {
      const std::size_t s = slot(p, i);
      const std::uint64_t bit = std::uint64_t{1} << (s % 64);
      TermSlots& word = entry(phrase.words[i]);
      word.matches[s / 64] |= bit;
      word.literal[s / 64] |= bit;
      if (i >= phrase.alternatives.size()) continue;
      for (const std::string& term : phrase.alternatives[i]) entry(term).matches[s / 64] |= bit;
    }
  }
}

std::vector<TokenSlots> PhraseTermIndex::look_up(std::span<const std::string> tokens) const {
  std::vector<TokenSlots> out;
  out.reserve(tokens.size());
  for (const std::string& token : tokens) {
    const auto found = terms_.find(token);
    // A null keeps the result parallel to the tokens.
    out.push_back(found == terms_.end() ? nullptr : &found->second);
  }
  return out;
}

bool slot_matched(std::span<const TokenSlots> tokens, std::size_t slot) {
  return std::any_of(tokens.begin(), tokens.end(), [slot](TokenSlots t) { return t && t->matches_slot(slot); });
}

bool slot_literal(std::span<const TokenSlots> tokens, std::size_t slot) {
  return std::any_of(tokens.begin(), tokens.end(), [slot](TokenSlots t) { return t && t->is_literal_at(slot); });
}

}  // namespace tolvaran
