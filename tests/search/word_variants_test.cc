#include "src/search/word_variants.h"

#include <gtest/gtest.h>

#include <string_view>

#include "src/search/stemming.h"

namespace tolvaran {
namespace {

TEST(IsWordVariant, DecidesByClassStemsAndEndings) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool variant;
  };
  const Case cases[] = {
      // Equal words, however short or odd.
      {"a", "a", true},
      {"b12", "b12", true},
      {"", "", true},
      // The -ic class: a member and an outsider are never variants (toxic and toxicity share a
      // stem); two members are decided by their stems.
      {"toxic", "toxicity", false},
      {"arsenic", "arsenical", true},  // both in the class, decided by stems
      {"economic", "economics", true},
      {"chemical", "chemic", true},
      {"physics", "physic", true},
      {"nutrition", "nutritional", true},
      // Shorter stem of 5 bytes or more, followed by one of the listed endings.
      {"admit", "admittance", true},           // admit + t
      {"conservative", "conservatism", true},  // conserv + at
      {"centre", "central", true},             // centr + al
      {"create", "creative", true},            // creat + iv
      {"complex", "complexion", true},         // complex + ion
      {"compulsion", "compulsory", true},      // compuls + ori
      {"claim", "claimant", true},             // claim + ant
      {"accident", "accidental", true},        // accid + ent
      {"drink", "drinkable", true},            // drink + abl
      {"faith", "faithfuller", true},          // faith + ful
      {"experience", "experimental", true},    // experi + ment
      {"confirm", "confirmatory", true},       // confirm + atori
      // Shorter stem under 5 bytes.
      {"form", "formal", false},
      {"form", "formation", false},
      // Rests that are not listed.
      {"sport", "sportsman", false},       // sport + sman
      {"compli", "complimentary", false},  // compli + mentari
      // Different stems of one length, and unrelated stems.
      {"garden", "golden", false},
      {"pepper", "ginger", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_word_variant(c.a, c.b), c.variant) << c.a << " / " << c.b;
    EXPECT_EQ(is_word_variant(c.b, c.a), c.variant) << c.b << " / " << c.a;
  }
}

TEST(IsWordVariant, JudgesTheRestAfterAConstructedStem) {
  // Made-up words whose suffix starts too early in the word for the stemmer to remove it, so
  // each stem is the word itself: the shared part and the rest are exactly as written.
  struct Case {
    std::string_view a;
    std::string_view b;
    bool variant;
  };
  const Case cases[] = {
      {"zzzzz", "zzzzzation", true},
      {"zzzz", "zzzzation", false},   // shared stem of 4 bytes
      {"zzzzz", "zzzzzness", false},  // "ness" is not a listed ending
      {"zzzzz", "zzzzzful", true},
      {"zzzzz", "zzzzzate",
       true},  // the one ending no real word pair shows   {"zzzzz", "zzzzzationa", false},  // a rest of 6 bytes
  };
  for (const Case& c : cases) {
    ASSERT_EQ(stem_word(c.a), c.a);
    ASSERT_EQ(stem_word(c.b), c.b);
    EXPECT_EQ(is_word_variant(c.a, c.b), c.variant) << c.a << " / " << c.b;
    EXPECT_EQ(is_word_variant(c.b, c.a), c.variant) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace tolvaran
