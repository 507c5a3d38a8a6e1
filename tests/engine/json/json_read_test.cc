/*
 * These tests parse JSON text, pass the value to a typed reader and compare the value or the exact
 * error text. Failures go through message_of, which turns a result into a plain string, so an
 * unexpected success shows up as a text mismatch. Record tests go through read_sample, which joins
 * a shape, a target struct and a callback around read_record. The variant test calls
 * unknown_variant directly and needs no parsing.
 */
#include "engine/json/json_read.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/json/json_parser.h"

namespace orvalin::json {
namespace {

// A text that does not parse marks the test as failed but does not stop it: the caller goes on
// with a default JsonValue, so later mismatches in the same test may just follow from this one.
JsonValue parsed(std::string_view text) {
  auto value = parse_json(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : JsonValue{};
}

// The marker text stands in for success because error() may not be called on a result that holds a
// value.
template <class T>
std::string message_of(const JsonResult<T>& result) {
  return result ? std::string("(accepted)") : result.error().message;
}

TEST(JsonRead, PrimitivesNameWhatWasExpected) {
  // 2^32 - 1 is the largest u32. One more is still an integer, so the refusal below is an invalid
  // value, not an invalid type.
  EXPECT_EQ(*read_u32(parsed("4294967295")), 4294967295u);
  EXPECT_EQ(*read_u32(parsed("-0")), 0u);
  EXPECT_EQ(message_of(read_u32(parsed("4294967296"))), "invalid value: integer `4294967296`, expected u32");
  EXPECT_EQ(message_of(read_u64(parsed("-1"))), "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(message_of(read_u64(parsed("1.5"))), "invalid type: floating point `1.5`, expected u64");
  // 2^64 is one above the largest u64. It arrives as a floating point value, so the message names
  // the type and shows rounded digits.
  EXPECT_EQ(message_of(read_u64(parsed("18446744073709551616"))),
            "invalid type: floating point `1.8446744073709552e19`, expected u64");
  EXPECT_EQ(message_of(read_usize(parsed("\"7\""))), "invalid type: string \"7\", expected usize");
  EXPECT_EQ(message_of(read_bool(parsed("null"))), "invalid type: null, expected a boolean");
  EXPECT_EQ(message_of(read_bool(parsed("1"))), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(message_of(read_string(parsed("[]"))), "invalid type: sequence, expected a string");
  EXPECT_EQ(message_of(read_string(parsed("{}"))), "invalid type: map, expected a string");
  EXPECT_EQ(message_of(read_sequence(parsed("true"))), "invalid type: boolean `true`, expected a sequence");
  EXPECT_EQ(message_of(read_string(parsed("\"a\\\"b\""))), "(accepted)");
}

// A record with one field required everywhere, one optional everywhere and one required only
// in the array form.
constexpr RecordField kFields[] = {
    {"id", Presence::Required, Presence::Required},
    {"size", Presence::Optional, Presence::Optional},
    {"note", Presence::Optional, Presence::Required},
};
// The order of kFields is the order of array elements and also the field number given to the
// callback, so moving an entry means changing the switch in read_sample too.
constexpr RecordShape kShape{"Sample", kFields};

// The 99 appears in no input, so finding it after a read proves that size was left untouched.
struct Sample {
  std::optional<std::uint32_t> id;
  std::uint64_t size = 99;
  std::optional<std::string> note;
};

JsonResult<Sample> read_sample(std::string_view text) {
  Sample sample;
  const JsonValue value = parsed(text);
  // The callback writes straight into sample, one field per call. An error it returns ends up as
  // the error of the whole record, with its message unchanged.
  auto r = read_record(value, kShape, [&](std::size_t field, const JsonValue& v) -> JsonResult<void> {
    switch (field) {
      case 0: {
        auto id = read_u32(v);
        if (!id) return std::unexpected(id.error());
        sample.id = *id;
        return {};
      }
      case 1: {
        auto size = read_u64(v);
        if (!size) return std::unexpected(size.error());
        sample.size = *size;
        return {};
      }
      default: {
        auto note = read_string(v);
        if (!note) return std::unexpected(note.error());
        sample.note = *note;
        return {};
      }
    }
  });
  // Fields stored before the failure are dropped with sample; the caller sees just the error.
  if (!r) return std::unexpected(r.error());
  return sample;
}

TEST(JsonRead, RecordsReadTheSameInObjectAndArrayForm) {
  // The object form lists its keys out of order and adds an unknown nested one, which is passed
  // over. The array form relies on position alone.
  for (const char* text : {R"({"note": "n", "extra": [1, {"x": null}], "size": 5, "id": 3})", R"([3, 5, "n"])"}) {
    auto sample = read_sample(text);
    ASSERT_TRUE(sample) << text << ": " << sample.error().message;
    EXPECT_EQ(sample->id, 3u);
    EXPECT_EQ(sample->size, 5u);
    EXPECT_EQ(sample->note, "n");
  }
  auto defaults = read_sample(R"({"id": 1})");
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->size, 99u);
  EXPECT_FALSE(defaults->note);
}

TEST(JsonRead, RecordFailuresNameTheFieldOrTheLength) {
  // Keys match by exact case, so "ID" counts as unknown and id is still missing.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"size": 1})", "missing field `id`"},
      {R"({"id": 1, "id": 2})", "duplicate field `id`"},
      // The repeat is refused before its value is looked at.
      {R"({"id": 1, "id": "not a number"})", "duplicate field `id`"},
      {R"({"id": "x"})", "invalid type: string \"x\", expected u32"},
      {R"({"ID": 1})", "missing field `id`"},
      {R"([])", "invalid length 0, expected struct Sample with 3 elements"},
      // size may be left out of an array, note may not.
      {R"([1, 2])", "invalid length 2, expected struct Sample with 3 elements"},
      {R"([1, 2, "n", 4])", "invalid length 4, expected 3 elements in sequence"},
      {R"("x")", "invalid type: string \"x\", expected struct Sample"},
      {R"(null)", "invalid type: null, expected struct Sample"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(message_of(read_sample(text)), message) << text;

  auto missing = read_sample("{\n  \"size\": 1\n}");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, JsonErrorKind::Data);
  EXPECT_EQ(missing.error().line, 3u);  // noticed at the closing brace
  EXPECT_EQ(missing.error().column, 1u);
}

TEST(JsonRead, OneFieldRecordsSaySingularElement) {
  // Just the name is given, so both presences take their defaults. The refusal of the empty array
  // below shows that the default makes the field required in array form.
  constexpr RecordField one[] = {{"stored"}};
  const JsonValue value = parsed("[true, false]");
  // The callback accepts whatever it gets, so the failure can come from the element count alone.
  auto r = read_record(value, RecordShape{"One", one}, [](std::size_t, const JsonValue&) -> JsonResult<void> { return {}; });
  EXPECT_EQ(message_of(r), "invalid length 2, expected 1 element in sequence");
  const JsonValue empty = parsed("[]");
  auto short_form = read_record(empty, RecordShape{"One", one}, [](std::size_t, const JsonValue&) -> JsonResult<void> { return {}; });
  EXPECT_EQ(message_of(short_form), "invalid length 0, expected struct One with 1 element");
}

// Two names are joined with "or", three are listed after "one of". "Position" is echoed as given,
// so a difference in case stays visible.
TEST(JsonRead, UnknownVariantListsTheNames) {
  constexpr std::string_view two[] = {"none", "lz4"};
  constexpr std::string_view three[] = {"basic", "freq", "position"};
  EXPECT_EQ(unknown_variant("zst", two, {}).message, "unknown variant `zst`, expected `none` or `lz4`");
  EXPECT_EQ(unknown_variant("Position", three, {}).message,
            "unknown variant `Position`, expected one of `basic`, `freq`, `position`");
}

}  // namespace
}  // namespace orvalin::json
