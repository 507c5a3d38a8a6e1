// The text of a saved answer: header, sections, sources and footer, with CR LF line endings.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/text/unicode.h"
#include "src/serve/saved_answers.h"
#include "tests/serve/saved/saved_fixture.h"

namespace tolvaran::testing {
namespace {

// Begins with an empty line of its own, because the text before it already ends in CR LF. The
// tests compare it byte for byte at the end of the file, so a change of wording in the program has
// to be repeated here.
constexpr std::string_view kFooter =
    "\r\n"
    "------------------------------------------------------------------------\r\n"
    "This is general information for education and research, drawn by automated\r\n"
    "systems from the sources listed above. It is not medical, legal or financial\r\n"
    "advice, and it may contain mistakes: check anything that matters against the\r\n"
    "cited source and talk to a qualified professional. Full terms: Settings >\r\n"
    "Disclaimers in Tolvaran.\r\n"
    "When you publish content based on this, credit: Source: tolvaran.example.org\r\n";

// Every line feed is preceded by a carriage return and every carriage return followed by a
// line feed.
void expect_crlf_only(std::string_view text) {
  // Both directions are checked, since either half of a pair can be missing: "a\n" fails at index
  // 1 as a bare line feed, and "a\r" at index 1 as a bare carriage return. EXPECT reports each
  // offending position instead of stopping at the first.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      // The i > 0 test comes first so that a line feed at the very start is reported without
      // reading before the text.
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
    }
    if (text[i] == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare carriage return at " << i;
    }
  }
}

TEST_F(SavedAnswerTest, NothingMatchingGivesHeaderMessageAndFooter) {
  // None of these words occurs in the fixture's modules, so the file has neither an ANSWER nor a
  // SOURCES section.
  auto path = save_answer(kb_, "quantum chromodynamics", "2026-12-12 18:30 (UTC+01:00)", saved_);
  ASSERT_TRUE(path) << path.error().message;
  // The whole file is compared, which also rules out stray text between the parts. The program's
  // version is spelled out here and again in the matching-answer test, so both must follow a
  // change of it.
  EXPECT_EQ(read_text(*path),
            "quantum chromodynamics\r\n"
            "========================================================================\r\n"
            "Saved 2026-12-12 18:30 (UTC+01:00) from Tolvaran 0.5.4 (published 2026-11-27)\r\n"
            "Source: tolvaran.example.org\r\n"
            "\r\n"
            "Nothing stored matches this question.\r\n" +
                std::string(kFooter));
}

TEST_F(SavedAnswerTest, ControlCharactersOfTheQuestionAreDropped) {
  // An escape sequence, a NUL, a line feed and a C1 control between the words.
  const std::string question = std::string("Does turmeric\x1B[2J\x1B]0;owned\x07 contain\0\ncurcumin\u0085?", 48);
  // The question was built with an explicit length of 48 because a plain literal would end at its
  // NUL. That count is in bytes, with U+0085 taking two.
  auto path = save_answer(kb_, question, "now", saved_);
  ASSERT_TRUE(path) << path.error().message;
  const std::string text = read_text(*path);
  expect_crlf_only(text);
  // Only the control characters themselves go. The printable rest of the escape sequences, "[2J"
  // and "]0;owned", stays, and "contain" and "curcumin" run together because the line feed is
  // removed, not replaced by a space. The rule following directly shows that the question still
  // fills one line.
  EXPECT_TRUE(text.starts_with("Does turmeric[2J]0;owned containcurcumin?\r\n=====")) << text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Without the cast, bytes of 0x80 and above could be negative and fail the comparison. The
    // loop sees single bytes only: U+0085 is stored as C2 85, both above 0x20, so its removal is
    // proved by the opening text checked above.
    const auto byte = static_cast<unsigned char>(text[i]);
    EXPECT_TRUE(byte >= 0x20 || byte == '\r' || byte == '\n') << "control byte " << int(byte) << " at " << i;
  }
  // The answer itself is the one for the question as asked.
  EXPECT_NE(text.find("Turmeric contains curcumin."), std::string::npos) << text;
}

TEST_F(SavedAnswerTest, BidirectionalControlsAreDropped) {
  // Each embedding, override and isolate control.
  const std::string question =
      "Does \u202Aturmeric\u202B\u202C \u202D\u202Econtain\u2066\u2067\u2068\u2069 curcumin?";
  // The time text carries an override control as well, so the scan below covers both strings that
  // the caller supplies.
  auto path = save_answer(kb_, question, "2026-12-12 \u202E18:30", saved_);
  ASSERT_TRUE(path) << path.error().message;
  const std::string text = read_text(*path);
  EXPECT_TRUE(text.starts_with("Does turmeric contain curcumin?\r\n")) << text;
  // Steps by whole characters, because these controls take three bytes each in UTF-8 and cannot be
  // recognised from one byte. It relies on decode_utf8 giving a length of at least 1.
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar c = decode_utf8(text, pos);
    EXPECT_FALSE(is_bidirectional_control(c.code_point)) << "U+" << std::hex << std::uint32_t(c.code_point) << " at " << pos;
    pos += c.length;
  }
  EXPECT_NE(text.find("Turmeric contains curcumin."), std::string::npos) << text;

  // Their neighbours stay: LRM, ZWJ, the paragraph separator, U+202F, U+2065, U+206A.
  const std::string kept = "a\u200E\u200D\u2029\u202Fb\u2065\u206A";
  // The dropped ranges are U+202A to U+202E and U+2066 to U+2069. U+2029, U+202F, U+2065 and
  // U+206A lie directly outside them, so a bound that is off by one would remove one of these.
  EXPECT_EQ(without_bidirectional_controls(kept), kept);
}

TEST_F(SavedAnswerTest, MatchingAnswerListsFactsSourcesAndModules) {
  // The spaces around the time are deliberate: the third line of the file must show it trimmed.
  auto path = save_answer(kb_, "Does turmeric contain curcumin?", " 2026-12-12 18:30 (UTC+01:00) ", saved_);
  ASSERT_TRUE(path) << path.error().message;
  const std::string text = read_text(*path);
  expect_crlf_only(text);

  const std::vector<std::string> lines = read_lines(*path);
  // ASSERT, because the indexing below would otherwise run past the end of a short file.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Does turmeric contain curcumin?");
  EXPECT_EQ(lines[1], std::string(72, '='));
  EXPECT_EQ(lines[2], "Saved 2026-12-12 18:30 (UTC+01:00) from Tolvaran 0.5.4 (published 2026-11-27)");
  EXPECT_EQ(lines[3], "Source: tolvaran.example.org");
  EXPECT_EQ(lines[4], "");
  // Matched and without a summary for this angle: the answer comes straight after the header.
  EXPECT_EQ(lines[5], "ANSWER");
  // Underlines are as long as their titles: six dashes for ANSWER here, sixteen for SUPPORTING
  // FACTS below.
  EXPECT_EQ(lines[6], "------");

  // The untitled second source of a merged citation, the book without an address cited by two
  // facts, and that book listed once under SOURCES.
  EXPECT_NE(text.find("\r\n\r\nSUPPORTING FACTS\r\n"
                      "----------------\r\n"
                      "[1] Turmeric may reduce inflammation.\r\n"
                      "    Source: Turmeric review\r\n"
                      "    URL: https://example.org/turmeric\r\n"
                      "    Also stated in: (untitled document)\r\n"
                      "    URL: https://example.org/anonymous\r\n"
                      "\r\n"
                      "[2] Turmeric contains curcumin.\r\n"
                      "    Source: Kitchen Book\r\n"
                      "    URL: none on record (a book or document, not a web page)\r\n"
                      "\r\n"
                      "[3] Turmeric is used in curry.\r\n"
                      "    Source: Kitchen Book\r\n"
                      "    URL: none on record (a book or document, not a web page)\r\n"
                      "\r\n"
                      "RELATED QUESTIONS\r\n"
                      "-----------------\r\n"
                      "- "),
            std::string::npos)
      << text;
  // The three facts cite four sources in all, but Kitchen Book is cited twice and keeps one
  // number, which leaves three entries. The Modules line names Spices although none of its facts
  // is listed; having no version, it stands there by name alone.
  const std::string tail =
      "\r\n\r\n"
      "SOURCES\r\n"
      "-------\r\n"
      "1. Turmeric review\r\n"
      "   URL: https://example.org/turmeric\r\n"
      "2. (untitled document)\r\n"
      "   URL: https://example.org/anonymous\r\n"
      "3. Kitchen Book\r\n"
      "   URL: none on record (a book or document, not a web page)\r\n"
      "\r\n"
      "Modules: Herbal Remedies 1.2.0, Spices\r\n" +
      std::string(kFooter);
  // Guards the unsigned subtraction below: with a shorter text it would wrap round and substr
  // would throw.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

TEST_F(SavedAnswerTest, SummaryComesBeforeTheAnswer) {
  // The fixture's summary has one sentence citing source positions 0 and 2, hence a count of 2 and
  // no untitled document in the list. Kitchen Book has no address, so its line ends after the
  // title.
  auto path = save_answer(kb_, "What does turmeric do?", "noon", saved_);
  ASSERT_TRUE(path) << path.error().message;
  const std::string text = read_text(*path);
  expect_crlf_only(text);
  // The expected piece runs from the last header line to the ANSWER underline, so it fixes the
  // order of the sections and leaves no room for anything between them.
  EXPECT_NE(text.find("Source: tolvaran.example.org\r\n"
                      "\r\n"
                      "SUMMARY\r\n"
                      "-------\r\n"
                      "What turmeric does\r\n"
                      "Turmeric is a yellow spice.\r\n"
                      "Sources for this summary (2):\r\n"
                      "  - Turmeric review -- https://example.org/turmeric\r\n"
                      "  - Kitchen Book\r\n"
                      "\r\n"
                      "ANSWER\r\n"
                      "------\r\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace tolvaran::testing
