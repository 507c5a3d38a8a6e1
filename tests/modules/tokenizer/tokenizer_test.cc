/*
 * Pins down how text becomes words, both as lower-cased tokens and as a walk that keeps the
 * original case, and which words are stopwords. Fixed inputs give exact token lists, while random
 * mixtures check properties that need no expected list, by decoding tokens back into code points.
 * The stopword table is checked through the tokenizer as well, because lookups compare whole
 * lower-case tokens.
 */
#include "src/modules/tokenizer.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/unicode.h"

namespace tolvaran {
namespace {

using Tokens = std::vector<std::string>;

struct Case {
  std::string_view input;
  Tokens expected;
};

TEST(Tokenize, SplitsLowerCasedTextIntoWords) {
  // The literal "ab\xFF" "cd" is written in two parts because a hex escape takes in the hex digits
  // after it, and c and d are hex digits.
  const Case cases[] = {
      {"Don't", {"don", "t"}},
      {"Don\u2019t", {"don", "t"}},
      {"COVID-19", {"covid", "19"}},
      {"vitamin B12", {"vitamin", "b12"}},
      {"omega-3 fatty_acids", {"omega", "3", "fatty", "acids"}},
      {"", {}},
      {"  ,.;-!? '' \u2014 ", {}},
      {"--a--b  ", {"a", "b"}},
      {"\u00A0word\u3000\tnext\n", {"word", "next"}},
      {"ÄPFEL und Öl", {"äpfel", "und", "öl"}},
      {"ΟΔΟΣ", {"οδος"}},  // ends in final sigma U+03C2
      {"ΣΟΦΟΣ ΣΑ", {"σοφος", "σα"}},
      {"x\u00B2 + 1\u00BD cup", {"x\u00B2", "1\u00BD", "cup"}},
      {"\u0661\u0662\u0663kg", {"\u0661\u0662\u0663kg"}},
      {"Chapter \u216B", {"chapter", "\u217B"}},  // Nl numeral, lower-cased
      {"東京 Tower", {"東京", "tower"}},
      {"a\u0345b", {"a\u0345b"}},                   // an Alphabetic combining mark joins
      {"nai\u0308ve caf\u00E9", {"nai", "ve", "caf\u00E9"}},  // a non-Alphabetic one splits
      {"ab\xFF" "cd\xE2\x82", {"ab", "cd"}},          // invalid bytes separate words
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tokenize(c.input), c.expected) << c.input;
  }
}

TEST(Tokenize, SplitsAtMarksThatLowerCasingIntroduces) {
  // U+0130 lower-cases to i followed by U+0307, which is not Alphabetic: the word ends there.
  ASSERT_FALSE(is_word_character(0x0307));
  EXPECT_EQ(tokenize("\u0130STANBUL"), (Tokens{"i", "stanbul"}));
}

TEST(Tokenize, ProducesOnlyNonEmptyRunsOfWordCharacters) {
  // The fixed seed repeats the same 500 texts on each run, so a failure can be reproduced.
  std::mt19937 rng(20240611);
  // No piece starts with a UTF-8 continuation byte, so the cut-off sequence E2 82 stays invalid
  // whatever is appended after it.
  const std::vector<std::string> pieces = {"a", "Z", "7", " ", "-", "'", "\u00A0", "\u00B2",
                                           "Σ", "\u0307", "\xFF", "\xE2\x82", "é", "İ", "_"};
  for (int round = 0; round < 500; ++round) {
    std::string text;
    const int length = static_cast<int>(rng() % 12);
    for (int i = 0; i < length; ++i) text += pieces[rng() % pieces.size()];
    for (const std::string& token : tokenize(text)) {
      ASSERT_FALSE(token.empty()) << text;
      ASSERT_TRUE(is_valid_utf8(token)) << text;
      ASSERT_EQ(to_lower(token), token) << text;
      // The position moves by the decoded length, so a zero length would loop for ever. Validity
      // is asserted first, so a failure here concerns the kind of character and not broken bytes.
      for (std::size_t pos = 0; pos < token.size();) {
        const DecodedChar d = decode_utf8(token, pos);
        ASSERT_TRUE(is_word_character(d.code_point)) << text;
        pos += d.length;
      }
    }
  }
}

TEST(NextWord, WalksWithoutLowerCasingAndStaysFinished) {
  WordCursor cursor(", Hello,, WÖRLD 42");
  EXPECT_EQ(next_word(cursor), "Hello");
  EXPECT_EQ(next_word(cursor), "WÖRLD");
  EXPECT_EQ(next_word(cursor), "42");
  EXPECT_EQ(next_word(cursor), std::nullopt);
  EXPECT_EQ(next_word(cursor), std::nullopt);

  // Separators remain after the last word here, and they must end the walk and not yield an empty
  // word.
  WordCursor trailing("end. ");
  EXPECT_EQ(next_word(trailing), "end");
  EXPECT_EQ(next_word(trailing), std::nullopt);

  WordCursor empty("");
  EXPECT_EQ(next_word(empty), std::nullopt);
}

TEST(WordCharacter, UsesAsciiRangesAndUnicodeProperties) {
  // The loop stops before U+00AA, the first word character beyond ASCII, so the three ASCII ranges
  // are the complete answer up to there.
  for (char32_t c = 0; c < 0xAA; ++c) {
    const bool ascii_word = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
                            (c >= U'0' && c <= U'9');
    EXPECT_EQ(is_word_character(c), ascii_word) << static_cast<std::uint32_t>(c);
  }
  for (char32_t c : {0x00AAu, 0x00B2u, 0x00BDu, 0x0660u, 0x2164u, 0x0345u}) {
    EXPECT_TRUE(is_word_character(c)) << static_cast<std::uint32_t>(c);
  }
  for (char32_t c : {0x00ABu, 0x2019u, 0x0307u, 0x3000u, 0xFFFDu, 0x110000u}) {
    EXPECT_FALSE(is_word_character(c)) << static_cast<std::uint32_t>(c);
  }
}

TEST(Stopwords, TableIsSixtyThreeDistinctLowerCaseTokens) {
  EXPECT_EQ(kStopwords.size(), 63u);
  EXPECT_EQ(kStopwords.front(), "the");
  EXPECT_EQ(kStopwords.back(), "some");
  const std::set<std::string_view> distinct(kStopwords.begin(), kStopwords.end());
  EXPECT_EQ(distinct.size(), kStopwords.size());
  for (std::string_view word : kStopwords) {
    // Each entry must survive tokenizing unchanged, or no token could ever match it.
    EXPECT_EQ(tokenize(word), Tokens{std::string(word)}) << word;
    EXPECT_TRUE(is_stopword(word)) << word;
  }
}

TEST(Stopwords, MatchBytesExactly) {
  // Near misses of entries: another case, one letter more or less, a longer word that begins with
  // "some", and a trailing space.
  for (std::string_view word : {"", "The", "thee", "th", "someone", "nothing", "i "}) {
    EXPECT_FALSE(is_stopword(word)) << word;
  }
}

}  // namespace
}  // namespace tolvaran
