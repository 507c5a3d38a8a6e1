/*
 * Checks the text helpers that printed output relies on: cutting, cleaning, padding and the choice
 * of colour. Lengths are counted in characters and not in bytes, so the cases mix ASCII with
 * characters of two and four bytes. Apart from the colour test, which sets environment variables
 * for each case, these are plain calls from input to output with no shared state.
 */
#include "src/shell/console_style.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/shell/terminal/terminal_fixture.h"

namespace tolvaran::testing {
namespace {

std::string repeat(std::string_view part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

TEST(TruncateChars, CountsCharactersNotBytes) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string expected;
  };
  // The dots are added after max characters, so a cut text is three longer than max, and a max of
  // 0 leaves just the dots. A text of exactly max characters is returned whole.
  const Case cases[] = {
      {repeat("a", 121), 120, repeat("a", 120) + "..."},
      {repeat("a", 120), 120, repeat("a", 120)},
      {repeat("\u00e9", 120), 120, repeat("\u00e9", 120)},             // 240 bytes, 120 characters
      {repeat("\u00e9", 121), 120, repeat("\u00e9", 120) + "..."},
      {"ab\U0001F600cd", 3, "ab\U0001F600..."},                        // the cut keeps a 4-byte character whole
      {"", 5, ""},
      {"abc", 0, "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(truncate_chars(c.text, c.max), c.expected) << c.text;
}

TEST(PrintableText, RemovesControlCharacters) {
  struct Case {
    std::string text;
    bool keep_line_feeds;
    std::string expected;
  };
  // Removed characters leave no space behind, so a tab joins its neighbours. keep_line_feeds
  // spares the line feed but not the carriage return, nor U+2028 and U+2029. A byte that is not
  // UTF-8 is replaced and not dropped. The last case holds characters right beside the removed
  // ranges, such as U+200D before U+200E and U+202F after U+202E, to catch a range that is one too
  // wide.
  const Case cases[] = {
      {"plain text", false, "plain text"},
      {"red \x1b[31mtext\x1b[0m", false, "red [31mtext[0m"},
      {"tab\there\r\nbell\a", false, "tabherebell"},
      {"line one\nline two\r\n", true, "line one\nline two\n"},
      {"del\x7f and c1 \u0085\u009b", false, "del and c1 "},
      {"caf\u00e9 \u2014 \U0001F600", false, "caf\u00e9 \u2014 \U0001F600"},
      {"bad \xff byte", false, "bad \uFFFD byte"},
      // Bidirectional controls would show "/gpj.exe" as "/exe.jpg"; separators would break the line.
      {"/\u202Egpj.exe", false, "/gpj.exe"},
      {"a\u202Ab\u202Bc\u202Cd\u202De\u200Ef\u200Fg\u061Ch", false, "abcdefgh"},
      {"\u2066i\u2067s\u2068o\u2069", false, "iso"},
      {"one\u2028two\u2029three", true, "onetwothree"},
      {"kept: \u200D\u2027\u202F\u2065\u206A", false, "kept: \u200D\u2027\u202F\u2065\u206A"},
  };
  for (const Case& c : cases) EXPECT_EQ(printable_text(c.text, c.keep_line_feeds), c.expected) << c.text;
}

TEST(PrintableText, AnExcerptKeepsSoManyPrintableCharactersAndMarksTheCut) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string expected;
  };
  // The cut is marked with one ellipsis character, and just when something printable is left out.
  // In the fourth case the escape is not counted, so a[2J fills the limit of 4 and the b after it
  // causes the mark. Each of the three bad bytes becomes its own replacement character, and two of
  // them fit.
  const Case cases[] = {
      {"short", 5, "short"},
      {"longer", 5, "longe\u2026"},
      {"\u00e9t\u00e9 \U0001F600x", 5, "\u00e9t\u00e9 \U0001F600\u2026"},  // characters, not bytes
      {"a\x1b[2Jb\u009bc\u009dd", 4, "a[2J\u2026"},                            // controls removed, not counted
      {"ab\u0085\u009c", 2, "ab"},                                              // only controls left out: no cut
      {"\x80\xff\xc2", 2, "\uFFFD\uFFFD\u2026"},                                   // bytes that are not UTF-8
      {"", 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(printable_excerpt(c.text, c.max), c.expected) << c.text;
}

TEST(Padding, FillsByCharactersAndNeverCuts) {
  EXPECT_EQ(pad_right("ab", 5), "ab   ");
  EXPECT_EQ(pad_left("ab", 5), "   ab");
  // This word has 3 characters in 5 bytes. Padding by bytes would add nothing, while padding by
  // characters adds two spaces.
  EXPECT_EQ(pad_right("\u00e9t\u00e9", 5), "\u00e9t\u00e9  ");
  EXPECT_EQ(pad_left("\u00e9t\u00e9", 5), "  \u00e9t\u00e9");
  EXPECT_EQ(pad_right("toolong", 3), "toolong");
  EXPECT_EQ(pad_left("toolong", 3), "toolong");
  EXPECT_EQ(first_chars("\u00e9t\u00e9s", 2), "\u00e9t");
  EXPECT_EQ(count_chars("\u00e9t\U0001F600"), 3u);
}

TEST(ColourEnabled, NoColorWinsThenForceColorThenConsole) {
  struct Case {
    std::optional<std::string> no_color;
    std::optional<std::string> force_color;
    bool console;
    bool expected;
  };
  const Case cases[] = {
      {"", "1", true, false},            // NO_COLOR present, even empty
      {"1", std::nullopt, true, false},
      {std::nullopt, "0", false, true},  // FORCE_COLOR present, even "0"
      {std::nullopt, "", false, true},
      {std::nullopt, std::nullopt, false, false},
      {std::nullopt, std::nullopt, true, true},
  };
  for (const Case& c : cases) {
    // Both variables are set afresh for each case and restored at the end of the round, so no case
    // sees the values of the one before.
    const ScopedEnvironment no_color("NO_COLOR", c.no_color);
    const ScopedEnvironment force_color("FORCE_COLOR", c.force_color);
    CapturedTerminal captured("", c.console);
    EXPECT_EQ(colour_enabled(captured.terminal()), c.expected)
        << c.no_color.value_or("<unset>") << " " << c.force_color.value_or("<unset>") << " " << c.console;
  }
}

}  // namespace
}  // namespace tolvaran::testing
