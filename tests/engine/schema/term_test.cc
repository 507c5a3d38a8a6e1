/*
 * Checks the byte form of terms: one type code followed by the value, with JSON terms holding a
 * path and a second type code inside the value. Number keys are compared with literal bytes,
 * tested for sort order and decoded again. Other tests build terms from raw bytes and check which
 * are refused, what their debug text says and which bytes remain once codes and paths are
 * stripped. Facet display is tested on its own at the end.
 */
#include "engine/schema/term.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/schema/facet.h"

namespace orvalin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Works on the view's length and not on a terminator, so zero bytes inside a value survive.
// Callers need sv literals or an explicit length for those.
Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// For bytes that must be accepted, as the result is dereferenced without a way out. The first byte
// is the type code.
Term term_of(Field field, std::string_view value_bytes) {
  auto term = Term::from_value_bytes(field, text_bytes(value_bytes));
  EXPECT_TRUE(term) << value_bytes;
  return *term;
}

TEST(Term, NumberKeysMatchTheLiteralVectorsAndReadBack) {
  // Keys are big-endian with the sign bit flipped. Zero becomes 0x80 and seven zero bytes, and -1,
  // which is all ones, becomes 0x7F and seven 0xFF bytes, just below it.
  const std::pair<std::int64_t, Bytes> i64_keys[] = {
      {-1, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {1, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}},
  };
  for (const auto& [value, key] : i64_keys) {
    const auto encoded = encode_i64_key(value);
    EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), key) << value;
    const Term term = *Term::from_key_bytes(7, ValueType::I64, key);
    EXPECT_EQ(*fmt_term(term), "Term(field=7, type=I64, " + std::to_string(value) + ")");
  }
  // Non-negative numbers get their sign bit set and negative ones have all bits inverted. 1.0 is
  // 0x3FF0... and becomes 0xBFF0..., while -1.0 is 0xBFF0... and becomes 0x400F.... The two zeros
  // get neighbouring keys.
  const std::pair<double, Bytes> f64_keys[] = {
      {1.0, {0xBF, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {-1.0, {0x40, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0.0, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {-0.0, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  // Matched with f64_keys by index, so both lists must keep the same order.
  const char* f64_texts[] = {"1.0", "-1.0", "0.0", "-0.0"};
  for (std::size_t i = 0; i < std::size(f64_keys); ++i) {
    const auto& [value, key] = f64_keys[i];
    const auto encoded = encode_f64_key(value);
    EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), key) << value;
    const Term term = *Term::from_key_bytes(0, ValueType::F64, key);
    EXPECT_EQ(*fmt_term(term), std::string("Term(field=0, type=F64, ") + f64_texts[i] + ")");
  }
}

TEST(Term, KeyBytesOrderNumbersByValue) {
  // Both lists must stay in ascending order, since only neighbours are compared. The pair 255 and
  // 256 would sort the wrong way round if the low byte came first.
  const std::vector<std::int64_t> ints = {INT64_MIN, -1000, -1, 0, 1, 255, 256, INT64_MAX};
  const std::vector<double> doubles = {-std::numeric_limits<double>::infinity(), -1e300, -1.5, -0.0, 0.0, 1e-300, 2.5,
                                       std::numeric_limits<double>::infinity()};
  for (std::size_t i = 0; i + 1 < ints.size(); ++i) {
    EXPECT_LT(encode_i64_key(ints[i]), encode_i64_key(ints[i + 1])) << ints[i];
    EXPECT_EQ(decode_i64_key(encode_i64_key(ints[i])), ints[i]);
  }
  for (std::size_t i = 0; i + 1 < doubles.size(); ++i) {
    EXPECT_LT(encode_f64_key(doubles[i]), encode_f64_key(doubles[i + 1])) << doubles[i];
    // Bits are compared because -0.0 equals 0.0 as a double, which would hide a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(decode_f64_key(encode_f64_key(doubles[i]))),
              std::bit_cast<std::uint64_t>(doubles[i]));
  }
  EXPECT_LT(encode_u64_key(255), encode_u64_key(256));
}

TEST(Term, TextTermsAndKeyBytes) {
  const Term empty = make_text_term(3, "");
  // An empty text still has its type code, 0x73 or 's'; the key bytes leave that code out and are
  // empty.
  EXPECT_EQ(Bytes(empty.value_bytes().begin(), empty.value_bytes().end()), Bytes{0x73});
  EXPECT_TRUE(term_key_bytes(empty).empty());
  EXPECT_EQ(term_type_code(empty), ValueType::Str);

  const Term word = make_text_term(2, "h\xC3\xA9llo");
  EXPECT_EQ(Bytes(term_key_bytes(word).begin(), term_key_bytes(word).end()), text_bytes("h\xC3\xA9llo"));
  EXPECT_EQ(term_value_bytes(word), text_bytes("h\xC3\xA9llo"));
}

TEST(Term, RefusesBrokenValueBytes) {
  // In turn: no type code at all, an unknown code, an upper-case code, and a JSON term whose path
  // ends but whose inner type code is missing. The last needs its length given, or the zero byte
  // would be lost.
  for (std::string_view broken : {std::string_view(""), std::string_view("x"), std::string_view("S1"),
                                  std::string_view("jk\0", 3)}) {
    auto term = Term::from_value_bytes(0, text_bytes(broken));
    ASSERT_FALSE(term) << broken;
    EXPECT_EQ(term.error(), "The term has an invalid type code");
  }
  int valid = 0;
  for (int code = 0; code < 256; ++code) valid += is_value_type_code(static_cast<std::uint8_t>(code));
  // The count and the list of letters work together: ten codes are valid and these ten are among
  // them, so no other byte is.
  EXPECT_EQ(valid, 10);
  for (char code : std::string_view("suifodhbjp")) EXPECT_TRUE(is_value_type_code(static_cast<std::uint8_t>(code)));
}

TEST(Term, DebugTextsByType) {
  using namespace std::string_view_literals;
  // A value that cannot be decoded, such as broken UTF-8 or a number of the wrong length, leaves
  // its place in the text empty. Dates are signed nanoseconds with the sign bit flipped:
  // 0x3B9ACA00 is 1,000,000,000, one second after the epoch. In IPv6 addresses the longest run of
  // zero groups is shortened, but a single zero group is written out. The separator 0x01 in a JSON
  // path is shown as a dot.
  const std::pair<std::string_view, const char*> cases[] = {
      {"shello", "Term(field=1, type=Str, \"hello\")"},
      {"sa\"b\\c", "Term(field=1, type=Str, \"a\\\"b\\\\c\")"},
      {"s\xFF", "Term(field=1, type=Str, )"},
      {"u\x00\x00\x00\x05"sv, "Term(field=1, type=U64, )"},
      {"u\x00\x00\x00\x00\x00\x00\x01\x00"sv, "Term(field=1, type=U64, 256)"},
      {"o\x00\x00\x00\x00\x00\x00\x00\x02"sv, "Term(field=1, type=Bool, true)"},
      {"o\x00\x00\x00\x00\x00\x00\x00\x00"sv, "Term(field=1, type=Bool, false)"},
      {"f\xC3\x41\xC3\x79\x37\xE0\x80\x00"sv, "Term(field=1, type=F64, 1e16)"},
      {"d\x80\x00\x00\x00\x3B\x9A\xCA\x00"sv, "Term(field=1, type=Date, 1970-01-01T00:00:01Z)"},
      {"b\x01\x02\xFF"sv, "Term(field=1, type=Bytes, [1, 2, 255])"},
      {"b", "Term(field=1, type=Bytes, [])"},
      {"ha\0b"sv, "Term(field=1, type=Facet, Facet(/a/b))"},
      {"p\0\0\0\0\0\0\0\0\0\0\xFF\xFF\x01\x02\x03\x04"sv, "Term(field=1, type=IpAddr, ::ffff:1.2.3.4)"},
      {"p\x20\x01\x0d\xb8\0\0\0\0\0\0\0\0\0\0\0\x01"sv, "Term(field=1, type=IpAddr, 2001:db8::1)"},
      {"p\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01"sv, "Term(field=1, type=IpAddr, ::1)"},
      {"p\0\x01\0\0\0\0\0\x01\0\0\0\0\0\0\0\x01"sv, "Term(field=1, type=IpAddr, 1:0:0:1::1)"},
      {"p\0\x01\0\x02\0\x03\0\x04\0\x05\0\x06\0\x07\0\x08"sv, "Term(field=1, type=IpAddr, 1:2:3:4:5:6:7:8)"},
      {"p\0\x01\0\0\0\x03\0\x04\0\x05\0\x06\0\x07\0\x08"sv, "Term(field=1, type=IpAddr, 1:0:3:4:5:6:7:8)"},
      {"jk\0sv"sv, "Term(field=1, type=Json, path=k, type=Str, \"v\")"},
      {"ja\x01" "b\0u\0\0\0\0\0\0\0\x2A"sv, "Term(field=1, type=Json, path=a.b, type=U64, 42)"},
      {"jkv", "Term(field=1, type=Json, )"},
      {"j", "Term(field=1, type=Json, )"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(fmt_term(term_of(1, bytes)), text) << text;
  // A JSON path that is not UTF-8 cannot be shown at all.
  EXPECT_EQ(fmt_term(term_of(1, "j\xFF\0sv"sv)), std::nullopt);
  EXPECT_EQ(fmt_value_type(ValueType::IpAddr), "IpAddr");
}

TEST(Term, ValueBytesOfJsonTermsSkipThePath) {
  using namespace std::string_view_literals;
  EXPECT_EQ(term_value_bytes(term_of(0, "jk\0sv"sv)), text_bytes("v"));
  // Without a zero byte to end the path, nothing can be skipped except the leading code, so \"kv\"
  // remains.
  EXPECT_EQ(term_value_bytes(term_of(0, "jkv")), text_bytes("kv"));
  EXPECT_EQ(term_value_bytes(term_of(0, "j")), Bytes{});

  const Term json = term_of(0, "jk\0sv"sv);
  // A bound loses only the first type code. The same term that gives \"v\" through
  // term_value_bytes gives the four bytes k, 0, s, v here.
  const auto included = term_bound_value_bytes(Bound<Term>::included(json));
  EXPECT_EQ(included.kind, BoundKind::Included);
  EXPECT_EQ(included.value, text_bytes("k\0sv"sv));  // the path stays
  const auto excluded = term_bound_value_bytes(Bound<Term>::excluded(make_text_term(0, "x")));
  EXPECT_EQ(excluded.kind, BoundKind::Excluded);
  EXPECT_EQ(excluded.value, text_bytes("x"));
  // Only the kind is checked, although a term is passed along with it.
  EXPECT_EQ(term_bound_value_bytes(Bound<Term>{BoundKind::Unbounded, json}).kind, BoundKind::Unbounded);
}

TEST(Facet, DisplaysSegmentsWithSlashesEscaped) {
  using namespace std::string_view_literals;
  // A zero byte separates segments and each segment is shown after a slash. The empty facet is the
  // root \"/\", and a lone zero byte means two empty segments, hence \"//\".
  const std::pair<std::string_view, const char*> cases[] = {
      {"", "/"},
      {"a\0b"sv, "/a/b"},
      {"a/b\0c"sv, "/a\\/b/c"},
      {"x\\y", "/x\\/y"},
      {"\0"sv, "//"},
  };
  for (const auto& [facet, text] : cases) EXPECT_EQ(fmt_facet(facet), text) << text;
}

}  // namespace
}  // namespace orvalin
