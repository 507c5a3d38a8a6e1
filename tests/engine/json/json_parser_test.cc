/*
 * Pins down what parse_json accepts, what it refuses and how it reports the refusal. Accepted
 * documents are checked through the value tree: kinds, member order, decoded text and source
 * positions. Refused ones are checked through the error's kind, message, line and column. Further
 * tests probe the nesting and value-count limits on both sides of the boundary, so changing a
 * limit or the wording of a message shows up here.
 */
#include "engine/json/json_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace orvalin::json {
namespace {

TEST(JsonParser, ReadsValuesKeepingMemberOrderRepeatsAndNumberKinds) {
  auto doc = parse_json(
      " {\"b\": [null, true, false, 0, -0, 18446744073709551615, -9223372036854775808, 1.5e2,"
      " 18446744073709551616], \"a\": \"x\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\", \"b\": {}} ");
  ASSERT_TRUE(doc) << doc.error().message;
  ASSERT_TRUE(doc->is_object());
  ASSERT_EQ(doc->members.size(), 3u);
  EXPECT_EQ(doc->members[0].key, "b");
  EXPECT_EQ(doc->members[1].key, "a");
  EXPECT_EQ(doc->members[2].key, "b");  // repeated keys stay for the typed readers
  EXPECT_EQ(doc->members[1].value.text, "x\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");

  const auto& e = doc->members[0].value.elements;
  ASSERT_EQ(e.size(), 9u);
  EXPECT_TRUE(e[0].is_null());
  EXPECT_TRUE(e[1].boolean);
  EXPECT_FALSE(e[2].boolean);
  EXPECT_EQ(e[3].kind, JsonValue::Kind::Unsigned);
  // -0 is not folded into the unsigned zero above; the minus sign decides the kind.
  EXPECT_EQ(e[4].kind, JsonValue::Kind::Negative);
  // The largest 64-bit unsigned value and, on the next line, the smallest signed one must survive
  // exactly, which a double could not guarantee for the first.
  EXPECT_EQ(e[5].unsigned_value, 18446744073709551615u);
  EXPECT_EQ(e[6].negative_value, INT64_MIN);
  EXPECT_EQ(e[7].kind, JsonValue::Kind::Float);
  EXPECT_EQ(e[7].float_value, 150.0);
  EXPECT_EQ(e[8].kind, JsonValue::Kind::Float);  // beyond 64 bits

  // Below the smallest double reads as zero; only too large is out of range.
  auto tiny = parse_json("[1e-400, -1e-400, 4e-320]");
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->elements[0].float_value, 0.0);
  // -0.0 compares equal to 0.0, so only signbit can show that the sign was kept.
  EXPECT_TRUE(std::signbit(tiny->elements[1].float_value));
  // 4e-320 lies below the smallest normal double but is still representable as a subnormal, so it
  // must not collapse to zero.
  EXPECT_GT(tiny->elements[2].float_value, 0.0);
}

TEST(JsonParser, PositionsCountLinesFromOneAndColumnsInBytes) {
  auto doc = parse_json("[\n  1,\n  {\"k\": true}\n]");
  ASSERT_TRUE(doc);
  const JsonValue& object = doc->elements[1];
  EXPECT_EQ(object.begin.line, 3u);
  EXPECT_EQ(object.begin.column, 3u);
  // The end position is that of the closing brace itself, not the byte after it: the object opens
  // at column 3 and its brace is the 13th byte of the line.
  EXPECT_EQ(object.end.column, 13u);
  EXPECT_EQ(object.members[0].key_position.column, 4u);
  EXPECT_EQ(object.members[0].value.begin.column, 9u);
}

struct Malformed {
  std::string text;
  JsonErrorKind kind;
  std::string message;
  std::size_t line;
  std::size_t column;
};

TEST(JsonParser, RefusesMalformedTextWithKindMessageAndPosition) {
  // For EndOfInput the column is the number of bytes on the last line, hence 0 for empty text and
  // 5 for "[1, 2". Syntax errors mostly point at the offending byte, counted from 1, as with the x
  // of "[1] x" at 5. An unpaired surrogate is reported at the u of its escape, and an out-of-range
  // number at its last byte. Text that stops early differs in kind from text that goes wrong:
  // "tru" is EndOfInput, "nul!" is Syntax.
  const Malformed cases[] = {
      {"", JsonErrorKind::EndOfInput, "end of input while a value was expected", 1, 0},
      {"  \n ", JsonErrorKind::EndOfInput, "end of input while a value was expected", 2, 1},
      {"[1, 2", JsonErrorKind::EndOfInput, "end of input inside an array", 1, 5},
      {"{\"a\": 1", JsonErrorKind::EndOfInput, "end of input inside an object", 1, 7},
      {"{\"a", JsonErrorKind::EndOfInput, "end of input inside a string", 1, 3},
      {"[\"\\ud800", JsonErrorKind::EndOfInput, "end of input inside a string", 1, 8},
      {"tru", JsonErrorKind::EndOfInput, "end of input inside a literal", 1, 3},
      {"-", JsonErrorKind::EndOfInput, "end of input inside a number", 1, 1},
      {"[1] x", JsonErrorKind::Syntax, "trailing characters", 1, 5},
      {"{} {}", JsonErrorKind::Syntax, "trailing characters", 1, 4},
      {"[1,]", JsonErrorKind::Syntax, "expected a value", 1, 4},
      {"{\"a\" 1}", JsonErrorKind::Syntax, "expected `:`", 1, 6},
      {"{\"a\": 1,}", JsonErrorKind::Syntax, "expected a string key", 1, 9},
      {"{\"a\": 1 \"b\": 2}", JsonErrorKind::Syntax, "expected `,` or `}`", 1, 9},
      {"[1 2]", JsonErrorKind::Syntax, "expected `,` or `]`", 1, 4},
      {"\n\n  nul!", JsonErrorKind::Syntax, "expected a value", 3, 6},
      {"01", JsonErrorKind::Syntax, "invalid number", 1, 2},
      {"1.", JsonErrorKind::EndOfInput, "end of input inside a number", 1, 2},
      {"1.e5", JsonErrorKind::Syntax, "invalid number", 1, 3},
      {"1e999", JsonErrorKind::Syntax, "number out of range", 1, 5},
      {"\"a\tb\"", JsonErrorKind::Syntax, "control character in a string", 1, 3},
      {"\"\\x\"", JsonErrorKind::Syntax, "invalid escape", 1, 3},
      {"\"\\u12g4\"", JsonErrorKind::Syntax, "invalid \\u escape", 1, 6},
      {"\"\\udc00\"", JsonErrorKind::Syntax, "unpaired surrogate in a \\u escape", 1, 3},
      {"\"\\ud800\\u0041\"", JsonErrorKind::Syntax, "unpaired surrogate in a \\u escape", 1, 3},
      {"\"\\ud800x\"", JsonErrorKind::Syntax, "unpaired surrogate in a \\u escape", 1, 3},
      {"[\"ok\", \"\xFF\"]", JsonErrorKind::Syntax, "invalid UTF-8 in a string", 1, 9},
      {"'a'", JsonErrorKind::Syntax, "expected a value", 1, 1},
  };
  for (const Malformed& c : cases) {
    auto doc = parse_json(c.text);
    // ASSERT because error() is read next; the text is streamed so that a failure names its table
    // row.
    ASSERT_FALSE(doc) << c.text;
    EXPECT_EQ(doc.error().kind, c.kind) << c.text;
    EXPECT_EQ(doc.error().message, c.message) << c.text;
    EXPECT_EQ(doc.error().line, c.line) << c.text;
    EXPECT_EQ(doc.error().column, c.column) << c.text;
  }
  EXPECT_EQ(describe(parse_json("[1] x").error()), "trailing characters at line 1 column 5");
}

TEST(JsonParser, NestsAtMost127Levels) {
  // Wraps a 0 in the given number of containers: two levels of objects give {"k":{"k":0}}.
  auto nested = [](int levels, bool objects) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += objects ? "{\"k\":" : "[";
    text += "0";
    for (int i = 0; i < levels; ++i) text += objects ? "}" : "]";
    return text;
  };
  // Arrays and objects are tried separately, so each must count towards the limit.
  for (bool objects : {false, true}) {
    EXPECT_TRUE(parse_json(nested(127, objects))) << objects;
    auto deep = parse_json(nested(128, objects));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().message, "recursion limit exceeded");
  }
  // A very deep document is refused without descending into it.
  auto huge = parse_json(std::string(1'000'000, '['));
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message, "recursion limit exceeded");
  // All brackets sit on one line, so column 128 shows that parsing stopped at the first bracket
  // over the limit.
  EXPECT_EQ(huge.error().column, 128u);
}

}  // namespace
}  // namespace orvalin::json

namespace orvalin::json {
namespace {

// Every value held costs far more than its text, so a document may hold only so many.
TEST(JsonParser, HoldsAtMostMaxValues) {
  // Builds a flat array, so the nesting limit stays out of play: a count of 3 gives [0,0,0], which
  // is four values with the array.
  const auto zeros = [](std::size_t count) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) text += i ? ",0" : "0";
    return text + "]";
  };
  EXPECT_TRUE(parse_json(zeros(kMaxValues - 1)));  // the array counts too
  // One more zero makes kMaxValues + 1 values with the array, the smallest document over the
  // limit.
  auto refused = parse_json(zeros(kMaxValues));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "too many values");
  EXPECT_EQ(refused.error().kind, JsonErrorKind::Syntax);
}

}  // namespace
}  // namespace orvalin::json
