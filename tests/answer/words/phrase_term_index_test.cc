/*
 * Checks that looking tokens up in an index built over all phrases of a question gives the same
 * answers as testing each phrase directly. The index is built once, look_up() turns a fact's
 * tokens into one entry per token, and slot(p, i) names word i of phrase p for the queries on
 * those entries. One test compares both routes, the other separates a literal match from a match
 * through an alternative.
 */
#include "src/answer/scoring/phrase_term_index.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/answer/scoring/candidate_word_tests.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

QuestionPhrase phrase_of(std::vector<std::string> words, std::vector<WordSet> alternatives = {}) {
  return QuestionPhrase{.words = std::move(words), .alternatives = std::move(alternatives)};
}

// The indexed counterpart of phrase_in_tokens(): every word position needs some token that matches
// its slot. A phrase without words passes, and alternatives beyond the last word are never asked
// about.
bool indexed_phrase_in_tokens(const PhraseTermIndex& index, std::size_t p, const QuestionPhrase& phrase,
                              std::span<const TokenSlots> tokens) {
  for (std::size_t i = 0; i < phrase.words.size(); ++i) {
    if (!slot_matched(tokens, index.slot(p, i))) return false;
  }
  return true;
}

// The index must answer exactly as phrase_in_tokens does, for every phrase of one question at
// once: slots of different phrases must not leak into each other.
TEST(PhraseTermIndex, MatchesAsPhraseInTokensDoesForEveryPhrase) {
  // The phrases overlap on purpose: "pressure" is a word of the third and an alternative in the
  // fourth, and "blood" is listed as its own alternative. The sets past the end of "iron" must
  // have no effect, so "pressure of the blood" must not match it through "the".
  const std::vector<QuestionPhrase> phrases = {
      phrase_of({"vitamin", "d"}, {{}, {"d3"}}),
      phrase_of({"d", "vitamin"}),
      phrase_of({"blood", "pressure"}, {{"blood"}, {}}),
      phrase_of({"side"}, {{"nausea", "toxic", "pressure"}}),
      phrase_of({}),
      phrase_of({"iron"}, {{}, {"ignored", "past", "the", "words"}}),
  };
  const PhraseTermIndex index(phrases);
  const std::string_view facts[] = {
      "Vitamin D3 deficiency", "vitamin d3", "pressure of the blood", "Can cause nausea", "irony", "", "iron words",
      "D vitamin", "toxic blood",
  };
  for (const std::string_view fact : facts) {
    const std::vector<std::string> tokens = tokenize(fact);
    const std::vector<TokenSlots> slots = index.look_up(tokens);
    // Stops the test on a mismatch, since the entries are meant to correspond to the tokens one
    // for one.
    ASSERT_EQ(slots.size(), tokens.size());
    for (std::size_t p = 0; p < phrases.size(); ++p) {
      EXPECT_EQ(indexed_phrase_in_tokens(index, p, phrases[p], slots), phrase_in_tokens(phrases[p], tokens))
          << "phrase " << p << " in \"" << fact << "\"";
    }
  }
}

// The token "alt" is an alternative in phrases 0 to 69 but the word itself in phrase 70. Phrase 3
// is therefore matched without being literal, while phrase 70 is literal.
TEST(PhraseTermIndex, TellsTheWordItselfFromAnAlternative) {
  // Over 64 positions, so that the bit sets take more than one word.
  std::vector<QuestionPhrase> phrases;
  for (int i = 0; i < 70; ++i) phrases.push_back(phrase_of({"w" + std::to_string(i)}, {{"alt"}}));
  phrases.push_back(phrase_of({"alt"}));
  const PhraseTermIndex index(phrases);
  const std::vector<std::string> tokens = {"alt", "w65"};
  const std::vector<TokenSlots> slots = index.look_up(tokens);
  EXPECT_TRUE(slot_matched(slots, index.slot(3, 0)));
  EXPECT_FALSE(slot_literal(slots, index.slot(3, 0)));
  EXPECT_TRUE(slot_literal(slots, index.slot(65, 0)));
  // Only "alt" is left in the span, which can match phrase 65 as an alternative but is not its
  // word "w65".
  EXPECT_FALSE(slot_literal(std::span(slots).first(1), index.slot(65, 0)));
  EXPECT_TRUE(slot_literal(slots, index.slot(70, 0)));
  // A token that no phrase uses yields a null entry, so code that reads entries directly has to
  // allow for null.
  EXPECT_EQ(index.look_up(std::vector<std::string>{"unknown"}).front(), nullptr);
}

}  // namespace
}  // namespace tolvaran
