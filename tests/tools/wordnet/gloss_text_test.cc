#include "tools/wordnet/gloss_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tolvaran::wordnet {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(GlossText, DefinitionEndsBeforeTheFirstExample) {
  EXPECT_EQ(gloss_definition("a member of the genus Canis; \"the dog barked\""), "a member of the genus Canis");
  EXPECT_EQ(gloss_definition("become larger;  "), "become larger");
}

// The words that may tell a sense apart skip function words, gloss framing and the word itself.
TEST(GlossText, DistinguishingWordsSkipFramingAndTheWordItself) {
  EXPECT_THAT(distinguishing_words("of or relating to the language of the ancient Goths", "Gothic"),
              ElementsAre("language", "ancient", "Goths"));
  EXPECT_THAT(distinguishing_words("mark (Hebrew words) with diacritics", "point"),
              ElementsAre("mark", "Hebrew", "words", "diacritics"));
  EXPECT_THAT(distinguishing_words("cause to become a flesh-eating call; a Call", "call"), ElementsAre("flesh-eating"));
  EXPECT_THAT(distinguishing_words("in a turned-up manner, etc.", "turned up"), ElementsAre("turned-up"));
  EXPECT_THAT(distinguishing_words("to call someone", "call"), IsEmpty());
}

}  // namespace
}  // namespace tolvaran::wordnet
