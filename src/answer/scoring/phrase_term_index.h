#pragma once
// The word positions of a question's phrases that each accepted term matches, gathered once
// per question, so that scoring a fact hashes each of its tokens once instead of once per
// position, per word list and per test.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes/keyed_hash.h"
#include "src/answer/question/question_phrase.h"

namespace tolvaran {

// Per term, bit sets over the word positions ("slots") of all phrases, in phrase order.
struct TermSlots {
  std::vector<std::uint64_t> matches;  // the term is the word or one of the position's alternatives
  std::vector<std::uint64_t> literal;  // the term is the word itself

  bool matches_slot(std::size_t slot) const { return (matches[slot / 64] >> (slot % 64)) & 1u; }
  bool is_literal_at(std::size_t slot) const { return (literal[slot / 64] >> (slot % 64)) & 1u; }
};

// A token as the index sees it: the slots it matches, or null when it matches none.
using TokenSlots = const TermSlots*;

class PhraseTermIndex {
 public:
  // A position's alternatives count only when its set is not empty, as phrase_in_tokens
  // defines a match.
  explicit PhraseTermIndex(std::span<const QuestionPhrase> phrases);

  // Slot of word position i of phrase p.
  std::size_t slot(std::size_t phrase, std::size_t i) const { return first_slots_[phrase] + i; }
  std::vector<TokenSlots> look_up(std::span<const std::string> tokens) const;

 private:
  std::vector<std::size_t> first_slots_;
  KeyedTextMap<TermSlots> terms_;
};

// Whether some token matches the slot: the indexed form of a phrase position's match.
bool slot_matched(std::span<const TokenSlots> tokens, std::size_t slot);
// Whether some token is the slot's word itself.
bool slot_literal(std::span<const TokenSlots> tokens, std::size_t slot);

}  // namespace tolvaran
