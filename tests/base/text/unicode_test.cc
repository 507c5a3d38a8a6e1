/*
 * Checks the UTF-8 and character functions against tables of literal inputs and expected results.
 * Decoding comes first: lossy conversion, single-character decoding and encoding must agree on
 * which bytes are ill-formed and how many of them one U+FFFD stands for. The later tests cover
 * case mapping, character properties and white space, including how case mapping and trimming
 * treat ill-formed bytes: mapping replaces them, trimming leaves them as they are. The tests share
 * only the replacement text and a helper that repeats it, so they can run in any order.
 */
#include "base/text/unicode.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tolvaran {
namespace {

constexpr std::string_view R = "\xEF\xBF\xBD";  // U+FFFD

std::string rep(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += R;
  return out;
}

struct LossyCase {
  std::string_view name;
  std::string_view input;
  // Owns its text, unlike the two views above: many rows build it from a temporary string, which a
  // view would outlive.
  std::string expected;
};

TEST(Utf8Lossy, ReplacesEachMaximalSubpart) {
  // The count given to rep is the number of ill-formed pieces. A cut-off but so far valid prefix
  // is one piece, so E2 82 before "A" gives one U+FFFD. F0 cannot be followed by 80, so F0 80 80
  // has no such prefix and each byte is replaced by itself, giving three. The literal is split
  // before "A" because A is a hex digit and would join the escape.
  const LossyCase cases[] = {
      {"empty", "", ""},
      {"ascii with NUL", std::string_view("a\0b", 3), std::string("a\0b", 3)},
      {"two to four byte characters", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"replacement character itself", R, std::string(R)},
      {"largest scalar value", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"truncated three-byte then letter", "\xE2\x82" "A", rep(1).append("A")},
      {"truncated four-byte at end", "a\xF0\x9F\x98", std::string("a").append(rep(1))},
      {"lead then lead", "\xC3\xC3\xA4", rep(1).append("\xC3\xA4")},
      {"F0 cannot take 80", "\xF0\x80\x80", rep(3)},
      {"overlong two-byte", "\xC0\xAF", rep(2)},
      {"overlong three-byte", "\xE0\x80\xAF", rep(3)},
      {"surrogate", "\xED\xA0\x80", rep(3)},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", rep(4)},
      {"F5 and above", "\xF5\x80\xFE\xFF", rep(4)},
      {"lone continuations", "x\x80\xBFy", std::string("x").append(rep(2)).append("y")},
      {"truncated then valid", "\xF1\x80\x80\xE2\x82\xAC", rep(1).append("\xE2\x82\xAC")},
  };
  for (const LossyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8_lossy(c.input), c.expected);
    // Every replacement changes the text, so input is valid exactly when it comes back unchanged.
    // A U+FFFD already present in the input counts as valid.
    EXPECT_EQ(is_valid_utf8(c.input), c.expected == c.input);
  }
  // The overload for raw bytes has to give the same result as the one for text.
  const std::array<std::uint8_t, 3> bytes = {'o', 0xFF, 'k'};
  EXPECT_EQ(utf8_lossy(std::span<const std::uint8_t>(bytes)), std::string("o").append(rep(1)).append("k"));
}

TEST(Utf8Decode, ReportsCodePointAndLength) {
  struct Case {
    std::string_view text;
    std::size_t pos;
    char32_t code_point;
    std::size_t length;
  };
  // The length is the number of bytes to step over, also for ill-formed input: the cut-off F0 9F
  // 98 is passed in one step of 3, but E0 80 AF advances by 1, since 80 cannot follow E0. The
  // first row starts at position 1, past the "a".
  const Case cases[] = {
      {"a\xF0\x9F\x98\x80", 1, 0x1F600, 4},
      {"\xF0\x9F\x98" "A", 0, 0xFFFD, 3},
      {"\xE0\x80\xAF", 0, 0xFFFD, 1},
      {"\xC2\xA0", 0, 0xA0, 2},
      {"\xC2", 0, 0xFFFD, 1},
  };
  for (const Case& c : cases) {
    const DecodedChar d = decode_utf8(c.text, c.pos);
    EXPECT_EQ(d.code_point, c.code_point) << c.text;
    EXPECT_EQ(d.length, c.length) << c.text;
  }
}

TEST(Utf8Encode, RoundTripsEncodingBoundaries) {
  // The last and first code points of each encoded length: 7F takes one byte and 80 two, 7FF two
  // and 800 three, FFFF three and 10000 four.
  for (char32_t c : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string s;
    append_utf8(s, c);
    const DecodedChar d = decode_utf8(s, 0);
    EXPECT_EQ(d.code_point, c);
    EXPECT_EQ(d.length, s.size());
  }
  // Surrogates and values above 10FFFF have no UTF-8 form, so U+FFFD is appended in their place.
  for (char32_t c : {0xD800u, 0xDFFFu, 0x110000u}) {
    std::string s;
    append_utf8(s, c);
    EXPECT_EQ(s, R);
  }
}

TEST(CaseMapping, UsesFullContextSensitiveMapping) {
  struct Case {
    std::string_view input;
    std::string_view lower;
    std::string_view upper;
  };
  // One character may become several, as "ß" becomes "SS", so results can differ in length from
  // the input. An ill-formed byte comes out as U+FFFD in both directions.
  const Case cases[] = {
      {"Hello, WORLD 42", "hello, world 42", "HELLO, WORLD 42"},
      {"ÄPFEL und Öl", "äpfel und öl", "ÄPFEL UND ÖL"},
      {"ΟΔΟΣ ΣΑ Σ", "οδος σα σ", "ΟΔΟΣ ΣΑ Σ"},  // final sigma only after a cased letter
      {"straße", "straße", "STRASSE"},
      {"İ", "i\u0307", "İ"},  // root locale: dotted capital I keeps its dot as a mark
      {"ﬃ", "ﬃ", "FFI"},
      {"a\xFF" "B", "a\uFFFDb", "A\uFFFDB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_lower(c.input), c.lower) << c.input;
    EXPECT_EQ(to_upper(c.input), c.upper) << c.input;
  }
}

TEST(CaseMapping, GrowsPastFirstBufferEstimate) {
  // A short output buffer must be retried, not cut. U+0390 (2 bytes) upper-cases to three
  // characters (6 bytes).
  std::string input;
  std::string expected;
  // 400 bytes of input become 1200 bytes of output.
  for (int i = 0; i < 200; ++i) {
    input += "\u0390";
    expected += "\u0399\u0308\u0301";
  }
  EXPECT_EQ(to_upper(input), expected);

  // U+0130 (2 bytes) lower-cases to i and U+0307 (3 bytes).
  std::string dotted;
  std::string dotted_lower;
  // 400 bytes of input become 600, this time through the lower-case path.
  for (int i = 0; i < 200; ++i) {
    dotted += "İ";
    dotted_lower += "i̇";
  }
  EXPECT_EQ(to_lower(dotted), dotted_lower);
}

TEST(CharacterProperties, MatchUnicodeData) {
  struct Case {
    char32_t c;
    bool white_space, alphabetic, numeric, uppercase;
  };
  // The properties are independent: U+2164, a Roman numeral, is alphabetic, numeric and uppercase
  // at once. Numeric goes beyond decimal digits to superscripts and fractions, and of the two
  // combining marks only U+0345 is alphabetic. 0x110000 is past the last code point and must
  // answer false throughout.
  const Case cases[] = {
      {U' ', true, false, false, false},     {U'\t', true, false, false, false},
      {0x00A0, true, false, false, false},   {0x3000, true, false, false, false},
      {0x2028, true, false, false, false},   {U'a', false, true, false, false},
      {U'Z', false, true, false, true},      {U'7', false, false, true, false},
      {U'_', false, false, false, false},    {0x00AA, false, true, false, false},
      {0x00C4, false, true, false, true},    {0x00B2, false, false, true, false},
      {0x00BD, false, false, true, false},   {0x0660, false, false, true, false},
      {0x2164, false, true, true, true},     {0x0307, false, false, false, false},
      {0x0345, false, true, false, false},   {0xFFFD, false, false, false, false},
      {0x1F600, false, false, false, false}, {0x110000, false, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(k.c));
    EXPECT_EQ(is_white_space(k.c), k.white_space);
    EXPECT_EQ(is_alphabetic(k.c), k.alphabetic);
    EXPECT_EQ(is_numeric(k.c), k.numeric);
    EXPECT_EQ(is_uppercase(k.c), k.uppercase);
  }
}

TEST(WhiteSpace, TrimsUnicodeSpacesAndKeepsIllFormedBytes) {
  struct Case {
    std::string_view input;
    std::string_view trimmed;
    bool contains;
  };
  // The contains column looks at the whole input, not the trimmed text. Trimming from the end has
  // to recognise a whole space character even right after a stray byte: "x", 80, C2 A0 loses only
  // C2 A0. In the last row the stray 80 is itself the end, so the U+3000 before it stays.
  const Case cases[] = {
      {"", "", false},
      {"  a b\t\n", "a b", true},
      {"\u00A0\u3000x\u2003", "x", true},
      {"\u3000\u3000", "", true},
      {"abc", "abc", false},
      {"\xFF ", "\xFF", true},
      {" x\xE3\x80", "x\xE3\x80", true},  // a cut-off U+3000 is not white space
      {"x\x80\u00A0", "x\x80", true},
      {"x\xF0\u3000", "x\xF0", true},
      {"x\u3000\x80", "x\u3000\x80", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim_white_space(c.input), c.trimmed) << c.input;
    EXPECT_EQ(contains_white_space(c.input), c.contains) << c.input;
  }
}

}  // namespace
}  // namespace tolvaran
