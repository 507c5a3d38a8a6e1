/*
 * Fixes by exact expected results how a gloss is cut to its definition, which of its words are
 * kept as telling, and when it restates a headword.
 */
#include "tools/wordnet/gloss_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tolvaran::wordnet {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(GlossText, DefinitionEndsBeforeTheFirstExample) {
  EXPECT_EQ(gloss_definition("a member of the genus Canis; \"the dog barked\""), "a member of the genus Canis");
  // With no example to stop at, the trailing semicolon and spaces are still cut off.
  EXPECT_EQ(gloss_definition("become larger;  "), "become larger");
}

// The words that may tell a sense apart skip function words, gloss framing and the word itself.
TEST(GlossText, DistinguishingWordsSkipFramingAndTheWordItself) {
  // "Goths" stays beside "Gothic": only the word itself is skipped, not its kin. ElementsAre also
  // fixes the order and the capitals.
  EXPECT_THAT(distinguishing_words("of or relating to the language of the ancient Goths", "Gothic"),
              ElementsAre("language", "ancient", "Goths"));
  EXPECT_THAT(distinguishing_words("mark (Hebrew words) with diacritics", "point"),
              ElementsAre("mark", "Hebrew", "words", "diacritics"));
  // "call" and "Call" both go, so case doesn't matter, while the hyphenated compound is kept
  // whole.
  EXPECT_THAT(distinguishing_words("cause to become a flesh-eating call; a Call", "call"), ElementsAre("flesh-eating"));
  // A hyphen is not a space here: "turned-up" is kept though the word is "turned up".
  EXPECT_THAT(distinguishing_words("in a turned-up manner, etc.", "turned up"), ElementsAre("turned-up"));
  EXPECT_THAT(distinguishing_words("to call someone", "call"), IsEmpty());
}

// A definition restates a word when it holds every word of it, case ignored, as whole words.
TEST(GlossText, RestatesWhenTheDefinitionHoldsEveryWordOfTheWord) {
  // "--" holds no word at all, and must give false rather than count as trivially held.
  const struct {
    const char* definition;
    const char* word;
    bool restates;
  } cases[] = {
      {"the capital of Australia; located in southeastern Australia", "capital of Australia", true},
      {"an anticoagulant (trade name Coumadin) use to prevent and treat a thrombus", "coumadin", true},
      {"the capital of Australia; located in southeastern Australia", "Australian capital", false},
      {"a phenomenon that follows and is caused by some previous phenomenon", "effect", false},
      {"anything short-lived, as an insect", "short", false},
      {"anything short-lived, as an insect", "short-lived", true},
      {"a region of space", "--", false},
  };
  for (const auto& c : cases) EXPECT_EQ(restates(c.definition, c.word), c.restates) << c.word;
}

}  // namespace
}  // namespace tolvaran::wordnet
