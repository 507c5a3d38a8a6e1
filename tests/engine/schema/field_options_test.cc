/*
 * Parses small JSON texts, hands them to the options reader for a given field type and compares
 * what comes back with a table. A successful read is turned into its debug text and a failed one
 * into its message, so one table of strings can hold defaults, array forms and refusals side by
 * side. A second group of checks asks the finished field types whether they are indexed or fast
 * and which record option their postings use. The last test fixes the layout of the debug text
 * itself, which the table relies on.
 */
#include "engine/schema/field_options_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/json/json_parser.h"
#include "engine/schema/options_debug.h"

namespace orvalin {
namespace {

// Qualifying the inner call keeps this function out of the lookup, so each alternative of the
// variant reaches its own overload from the header and cannot convert back into the variant and
// recurse.
std::string debug_text(const FieldType::Options& options) {
  return std::visit([](const auto& o) { return orvalin::debug_text(o); }, options);
}

// The options read for a type, as their debug text, or the reader's message.
std::string read_options(FieldTypeTag tag, std::string_view options_json) {
  auto value = json::parse_json(options_json);
  // The prefix keeps a typing mistake in a table entry apart from a refusal by the reader; no
  // expected text contains it, so such an entry fails and shows why.
  if (!value) return "malformed test input: " + value.error().message;
  auto type = read_field_options(tag, *value);
  if (!type) return type.error().message;
  return debug_text(type->options());
}

// Text options with nothing given. An empty object, an empty array and an explicit null for
// indexing must all end here.
constexpr const char* kNotIndexedText = "TextOptions { indexing: None, stored: false, fast: IsEnabled(false), coerce: false }";
// The single message for a refused fast value: a wrong type, a missing tokenizer and a repeated
// key all give this text, so these cases cannot be told apart by their result.
constexpr const char* kUntaggedFast = "data did not match any variant of untagged enum FastFieldTextOptions";

// The expected text is searched for inside the result, not compared whole, so a case may quote
// only the part it is about, such as "record: WithFreqsAndPositions".
struct OptionsCase {
  FieldTypeTag tag;
  const char* options;
  const char* expected;  // debug text or message
};

// Object and array forms fill the same fields, the array by position. For numeric types the order
// is indexed, fieldnorms, fast, stored, coerce, so [true, null, true, false, true] leaves the
// norms to follow indexed and they become true. For IP addresses it is fast, stored, indexed,
// fieldnorms. When several required keys are absent, the first in that order is named: an empty
// object reports indexed for U64 but fast for IpAddr.
TEST(FieldOptions, ReadsEveryRecordWithDefaultsAndRefusals) {
  using T = FieldTypeTag;
  // A short array is reported with the position of the first required element it lacks, so [true]
  // for U64 gives length 3 and not 1. An array that is too long is reported with its full length,
  // 6 where 5 are allowed. What may be left out depends on the type: numeric options derive the
  // norms while dates and IP addresses require them, and bytes require fast while numeric options
  // default it to false. An empty indexing object is not the same as null: it turns indexing on
  // with the Basic record, norms and the "default" tokenizer.
  const OptionsCase cases[] = {
      // Field norms of numeric fields follow indexed unless given.
      {T::U64, R"({"indexed": true, "stored": false})",
       "NumericOptions { indexed: true, fieldnorms: true, fast: false, stored: false, coerce: false }"},
      {T::F64, R"({"indexed": false, "stored": true, "fieldnorms": null})",
       "NumericOptions { indexed: false, fieldnorms: false, fast: false, stored: true, coerce: false }"},
      {T::F64, R"({"indexed": false, "stored": true, "fieldnorms": true})",
       "NumericOptions { indexed: false, fieldnorms: true, fast: false, stored: true, coerce: false }"},
      {T::Bool, R"([true, null, true, false, true])",
       "NumericOptions { indexed: true, fieldnorms: true, fast: true, stored: false, coerce: true }"},
      // Unknown keys are skipped whatever their value; a repeated key is refused before its value is read.
      {T::I64, R"({"indexed": true, "stored": true, "indexing": [1, {"x": null}]})",
       "NumericOptions { indexed: true, fieldnorms: true, fast: false, stored: true, coerce: false }"},
      {T::I64, R"({"indexed": true, "stored": true, "stored": "x"})", "duplicate field `stored`"},
      {T::U64, R"({})", "missing field `indexed`"},
      {T::U64, R"({"indexed": true})", "missing field `stored`"},
      // Positions 1 and 2 may be left out of the array; position 3 (stored) may not.
      {T::U64, R"([true])", "invalid length 3, expected struct NumericOptionsDeser with 5 elements"},
      {T::U64, R"([true, null, false, false, false, false])", "invalid length 6, expected 5 elements in sequence"},
      {T::U64, R"({"indexed": 1, "stored": true})", "invalid type: integer `1`, expected a boolean"},
      {T::U64, R"({"indexed": "true", "stored": true})", "invalid type: string \"true\", expected a boolean"},
      {T::U64, R"(null)", "invalid type: null, expected struct NumericOptionsDeser"},

      {T::Str, R"({})", kNotIndexedText},
      {T::Str, R"([])", kNotIndexedText},
      {T::Str, R"({"indexing": null})", kNotIndexedText},
      {T::Str, R"({"indexing": {}})",
       "TextOptions { indexing: Some(TextFieldIndexing { record: Basic, fieldnorms: true, tokenizer: "
       "TokenizerName(\"default\") }), stored: false, fast: IsEnabled(false), coerce: false }"},
      {T::Str, R"({"indexing": ["freq", false, "en_stem"], "stored": true, "fast": true, "coerce": true})",
       "TextOptions { indexing: Some(TextFieldIndexing { record: WithFreqs, fieldnorms: false, tokenizer: "
       "TokenizerName(\"en_stem\") }), stored: true, fast: IsEnabled(true), coerce: true }"},
      {T::Str, R"("abc")", "invalid type: string \"abc\", expected struct TextOptions"},
      {T::Str, R"({"indexing": 5})", "invalid type: integer `5`, expected struct TextFieldIndexing"},
      {T::Str, R"({"indexing": {"tokenizer": 5}})", "invalid type: integer `5`, expected a string"},

      // Record options: a name, or a one-key map whose value is null or empty.
      {T::Str, R"({"indexing": {"record": {"position": null}}})", "record: WithFreqsAndPositions"},
      {T::Str, R"({"indexing": {"record": {"position": {}}}})", "record: WithFreqsAndPositions"},
      {T::Str, R"({"indexing": {"record": {"position": 1}}})", "invalid type: integer `1`, expected unit"},
      {T::Str, R"({"indexing": {"record": {"position": {"a": 1}}}})", "invalid type: map, expected unit"},
      {T::Str, R"({"indexing": {"record": {}}})", "invalid value: map, expected map with a single key"},
      {T::Str, R"({"indexing": {"record": {"basic": null, "freq": null}}})",
       "invalid value: map, expected map with a single key"},
      {T::Str, R"({"indexing": {"record": "Position"}})",
       "unknown variant `Position`, expected one of `basic`, `freq`, `position`"},
      {T::Str, R"({"indexing": {"record": {"Basic": null}}})",
       "unknown variant `Basic`, expected one of `basic`, `freq`, `position`"},
      {T::Str, R"({"indexing": {"record": 2}})", "invalid type: integer `2`, expected string or map"},

      // The fast option: a flag, or an object naming a tokenizer; nothing else, and no reason given.
      {T::Str, R"({"fast": {"with_tokenizer": "raw", "other": 1}})",
       "fast: EnabledWithTokenizer { with_tokenizer: TokenizerName(\"raw\") }"},
      {T::Str, R"({"fast": null})", kUntaggedFast},
      {T::Str, R"({"fast": "raw"})", kUntaggedFast},
      {T::Str, R"({"fast": ["raw"]})", kUntaggedFast},
      {T::Str, R"({"fast": {}})", kUntaggedFast},
      {T::Str, R"({"fast": {"with_tokenizer": 1}})", kUntaggedFast},
      {T::Str, R"({"fast": {"with_tokenizer": "raw", "with_tokenizer": "raw"}})", kUntaggedFast},

      {T::Date, R"({"indexed": true, "fieldnorms": false, "stored": true})",
       "DateOptions { indexed: true, fieldnorms: false, fast: false, stored: true, precision: Seconds }"},
      {T::Date, R"([true, true, true, false, {"nanoseconds": null}])",
       "DateOptions { indexed: true, fieldnorms: true, fast: true, stored: false, precision: Nanoseconds }"},
      {T::Date, R"({"indexed": true, "stored": true})", "missing field `fieldnorms`"},
      {T::Date, R"({"indexed": true, "fieldnorms": true, "stored": true, "precision": "millis"})",
       "unknown variant `millis`, expected one of `seconds`, `milliseconds`, `microseconds`, `nanoseconds`"},

      {T::Facet, R"({"stored": true})", "FacetOptions { stored: true }"},
      {T::Facet, R"([true, false])", "invalid length 2, expected 1 element in sequence"},
      {T::Facet, R"([])", "invalid length 0, expected struct FacetOptions with 1 element"},

      {T::Bytes, R"({"indexed": true, "fast": false, "stored": true})",
       "BytesOptions { indexed: true, fieldnorms: true, fast: false, stored: true }"},
      {T::Bytes, R"({"indexed": true, "stored": true})", "missing field `fast`"},
      {T::Bytes, R"([true, false])", "invalid length 2, expected struct BytesOptionsDeser with 4 elements"},

      // Text options may leave fast out, JSON-object options may not.
      {T::JsonObject, R"({"stored": true})", "missing field `fast`"},
      {T::Str, R"({"stored": true})", "TextOptions { indexing: None, stored: true, fast: IsEnabled(false), coerce: false }"},
      {T::JsonObject, R"({"stored": false, "fast": true, "expand_dots_enabled": true})",
       "JsonObjectOptions { stored: false, indexing: None, fast: IsEnabled(true), expand_dots_enabled: true }"},
      {T::JsonObject, R"([true, null, false])",
       "JsonObjectOptions { stored: true, indexing: None, fast: IsEnabled(false), expand_dots_enabled: false }"},
      // In the array form indexing is required.
      {T::JsonObject, R"([true])", "invalid length 1, expected struct JsonObjectOptions with 4 elements"},

      {T::IpAddr, R"({})", "missing field `fast`"},
      {T::IpAddr, R"({"fast": true, "stored": true, "indexed": true})", "missing field `fieldnorms`"},
      {T::IpAddr, R"([false, false, true, false])",
       "IpAddrOptions { fast: false, stored: false, indexed: true, fieldnorms: false }"},
      {T::IpAddr, R"([false, false, true])", "invalid length 3, expected struct IpAddrOptions with 4 elements"},
  };
  // Failures do not stop the loop, so one run lists all broken cases, each with its input and the
  // text that came back.
  for (const OptionsCase& c : cases) {
    const std::string got = read_options(c.tag, c.options);
    EXPECT_NE(got.find(c.expected), std::string::npos) << c.options << "\n  got: " << got;
  }
}

TEST(FieldOptions, AnswersIndexedFastAndRecordByType) {
  // Both results are dereferenced, so the texts given here must be valid JSON that the reader
  // accepts. The check is the non-fatal kind because a fatal assertion can only stand in a
  // function that returns void.
  auto type_of = [](FieldTypeTag tag, std::string_view options) {
    auto type = read_field_options(tag, *json::parse_json(options));
    EXPECT_TRUE(type) << options;
    return *type;
  };
  // Naming a tokenizer is enough to make the field fast, without a separate flag. Indexing is left
  // out, so the field is not indexed and has no record option at all, which differs from having
  // the Basic one.
  const FieldType with_tokenizer = type_of(FieldTypeTag::Str, R"({"fast": {"with_tokenizer": "raw"}})");
  EXPECT_TRUE(field_is_fast(with_tokenizer));
  EXPECT_FALSE(field_is_indexed(with_tokenizer));
  EXPECT_EQ(postings_record_option(with_tokenizer), std::nullopt);

  // For text and JSON-object fields it is the presence of the indexing object that makes them
  // indexed; its record then decides what the postings hold.
  const FieldType positions = type_of(FieldTypeTag::JsonObject, R"({"stored": false, "fast": false, "indexing": {"record": "position"}})");
  EXPECT_TRUE(field_is_indexed(positions));
  EXPECT_FALSE(field_is_fast(positions));
  EXPECT_EQ(postings_record_option(positions), RecordOption::WithFreqsAndPositions);

  // Facet options hold nothing but stored, yet the field answers yes to both questions. These
  // answers are fixed by the type, and so is the Basic record.
  const FieldType facet = type_of(FieldTypeTag::Facet, R"({"stored": false})");
  EXPECT_TRUE(field_is_indexed(facet));
  EXPECT_TRUE(field_is_fast(facet));
  EXPECT_EQ(postings_record_option(facet), RecordOption::Basic);

  // Only the third element, indexed, is true; a reader that confused it with fast at position 0
  // would fail both checks below.
  const FieldType ip = type_of(FieldTypeTag::IpAddr, R"([false, false, true, false])");
  EXPECT_TRUE(field_is_indexed(ip));
  EXPECT_FALSE(field_is_fast(ip));

  // The opposite mix to the one above: fast without being indexed, so neither answer can be
  // derived from the other.
  const FieldType date = type_of(FieldTypeTag::Date, R"({"indexed": false, "fieldnorms": false, "fast": true, "stored": false})");
  EXPECT_FALSE(field_is_indexed(date));
  EXPECT_TRUE(field_is_fast(date));
  EXPECT_EQ(date.value_type(), ValueType::Date);
}

TEST(FieldOptions, AlternateDebugFormPutsEachFieldOnItsOwnLine) {
  // Fields not set here keep their defaults, which is why stored and coerce show as false below.
  TextOptions options;
  // The quote inside the tokenizer name is there to show that names are escaped when printed.
  options.indexing = TextFieldIndexing{RecordOption::WithFreqs, true, TokenizerName("en\"stem")};
  options.fast.value = FastFieldTextOptions::EnabledWithTokenizer{TokenizerName("raw")};
  // With the second argument true, each level of nesting indents by four more spaces and each
  // entry ends in a comma, the last one included. The wrapper Some(...) and the tuple-like
  // TokenizerName(...) open a level of their own, just as the structs do.
  EXPECT_EQ(debug_text(FieldType::str(options), true),
            "Str(\n"
            "    TextOptions {\n"
            "        indexing: Some(\n"
            "            TextFieldIndexing {\n"
            "                record: WithFreqs,\n"
            "                fieldnorms: true,\n"
            "                tokenizer: TokenizerName(\n"
            "                    \"en\\\"stem\",\n"
            "                ),\n"
            "            },\n"
            "        ),\n"
            "        stored: false,\n"
            "        fast: EnabledWithTokenizer {\n"
            "            with_tokenizer: TokenizerName(\n"
            "                \"raw\",\n"
            "            ),\n"
            "        },\n"
            "        coerce: false,\n"
            "    },\n"
            ")");
  // Without the second argument the text stays on one line, with no comma after the last field.
  // The type's name encloses the options, a layer that the table above does not see because it
  // prints the options alone.
  EXPECT_EQ(debug_text(FieldType::u64(NumericOptions{true, true, false, false, false})),
            "U64(NumericOptions { indexed: true, fieldnorms: true, fast: false, stored: false, coerce: false })");
}

}  // namespace
}  // namespace orvalin
