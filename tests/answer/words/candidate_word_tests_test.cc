/*
 * Checks three small word and name tests used in scoring: whether a phrase is held by a fact's
 * tokens, which distinct stems a token list yields, and whether one relation name is the passive
 * of another. The first two work on the output of tokenize(), so their expectations also depend on
 * its lower-casing and splitting. The third compares raw relation names and is case-sensitive.
 */
#include "src/answer/scoring/candidate_word_tests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// Alternatives line up with words by position, and the list may be shorter than the words or
// absent, in which case only the word itself counts. Other phrase fields keep their defaults.
QuestionPhrase phrase(std::vector<std::string> words, std::vector<WordSet> alternatives = {}) {
  return QuestionPhrase{.words = std::move(words), .alternatives = std::move(alternatives)};
}

TEST(PhraseInTokens, EveryPositionNeedsAnEqualTokenOrAnAlternative) {
  struct Case {
    std::string_view label;
    QuestionPhrase phrase;
    std::string_view fact;
    bool contained;
  };
  // The second and third cases differ only in word order: {"d3"} sits at position 1, so it can
  // stand in for "d" in "vitamin d" but for "vitamin" in "d vitamin", where "d" is left without a
  // match. A phrase with no words holds in any fact, even an empty one.
  const Case cases[] = {
      {"d is not d3", phrase({"vitamin", "d"}), "Vitamin D3 deficiency", false},
      {"d3 accepted at position 1", phrase({"vitamin", "d"}, {{}, {"d3"}}), "Vitamin D3 deficiency", true},
      {"alternative only at its own position", phrase({"d", "vitamin"}, {{}, {"d3"}}), "vitamin d3", false},
      {"empty set is no alternative", phrase({"vitamin", "d"}, {{}, {}}), "vitamin d3", false},
      {"words in any order, anywhere", phrase({"blood", "pressure"}), "pressure of the blood", true},
      {"whole tokens only", phrase({"iron"}), "irony", false},
      {"aspect phrase", phrase({"side"}, {{"nausea", "toxic"}}), "Can cause nausea", true},
      {"no words", phrase({}), "", true},
      {"words against no tokens", phrase({"side"}, {{"nausea"}}), "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(phrase_in_tokens(c.phrase, tokenize(c.fact)), c.contained) << c.label;
  }
}

TEST(SortedStems, StemsTokensOutsideTheExcludedWordsOnceEachInOrder) {
  const std::vector<std::string> tokens = tokenize("The benefits of garlic and the garlic benefit for 3 men");
  // "benefits" and "benefit" share a stem and "garlic" occurs twice, yet each comes out once.
  // Digits sort before letters, which puts "3" first.
  EXPECT_EQ(sorted_stems(tokens, kStopwords), (std::vector<std::string>{"3", "benefit", "garlic", "men"}));
  EXPECT_TRUE(sorted_stems({}, kStopwords).empty());
  // Exclusion compares tokens, not stems: "benefits" still gives "benefit".
  const std::vector<std::string_view> excluded = {"benefit", "the"};
  EXPECT_EQ(sorted_stems(tokens, excluded),
            (std::vector<std::string>{"3", "and", "benefit", "for", "garlic", "men", "of"}));
}

TEST(IsPassiveForm, AcceptsTheFourPassiveEndings) {
  struct Case {
    std::string_view name;
    std::string_view other;
    bool passive;
  };
  // The rule seen here: drop one final S from the first name if it has one, then add ED_BY, ED_IN,
  // D_BY or D_IN. CAUSES gives CAUSE + D_BY = CAUSED_BY, while CAUSESD_BY fails because the S was
  // kept. The ending must also close the name, so CAUSED_IN_X fails.
  const Case cases[] = {
      {"CAUSES", "CAUSED_BY", true},
      {"CAUSED_BY", "CAUSES", false},  // not symmetric
      {"CONTAINS", "CONTAINED_IN", true},
      {"PROTECTS", "PROTECTED_BY", true},
      {"LOCATES", "LOCATED_IN", true},  // base + D_IN
      {"TREAT", "TREATED_BY", true},    // no final S to drop
      {"CAUSES", "CAUSESD_BY", false},
      {"CAUSES", "CAUSED_IN_X", false},
      {"CAUSES", "caused_by", false},
      {"S", "D_BY", true},  // the whole name is the dropped S
      {"", "ED_IN", true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_passive_form(c.name, c.other), c.passive) << c.name << " / " << c.other;
}

}  // namespace
}  // namespace tolvaran
