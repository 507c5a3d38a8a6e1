/*
 * Checks how a schema is read from JSON, built entry by entry and asked for fields and column
 * names. Text goes through the JSON parser and then the schema reader, and the tests compare
 * either the finished schema or the exact error message. Fields are numbered by their position,
 * and the lookups answer with those numbers. The two path tests share one schema whose names
 * overlap on purpose, while splitting and writing JSON paths are tested without a schema.
 */
#include "engine/schema/schema.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/json/json_parser.h"
#include "engine/schema/json_path_writer.h"
#include "engine/schema/options_debug.h"
#include "engine/schema/schema_reader.h"

namespace orvalin {
namespace {

// A parse error is passed on in the same result type as a schema error, so callers handle one
// result for both stages.
json::JsonResult<SchemaHandle> read_schema(std::string_view text) {
  auto value = json::parse_json(text);
  if (!value) return std::unexpected(value.error());
  return deserialize_schema(*value);
}

// The marker text makes a wrongly accepted input show up as an ordinary mismatch, without asking a
// successful result for its error.
std::string message_of(std::string_view text) {
  auto schema = read_schema(text);
  return schema ? std::string("(accepted)") : schema.error().message;
}

TEST(SchemaReader, ReadsEntriesInOrderWhateverTheKeyOrder) {
  // The second entry puts its options before its type and carries an unknown key, \"extra\".
  // Neither may disturb the reading.
  auto schema = read_schema(R"([
    {"name": "title", "type": "text", "options": {"indexing": {"record": "position"}, "stored": true}},
    {"options": {"indexed": true, "stored": false, "fast": true}, "extra": [1], "type": "u64", "name": "fact_id"}
  ])");
  ASSERT_TRUE(schema) << schema.error().message;
  const Schema& s = **schema;
  ASSERT_EQ(s.num_fields(), 2u);
  // Numbers follow the position in the array: \"title\" is 0 and \"fact_id\" is 1.
  EXPECT_EQ(*s.get_field("title"), 0u);
  EXPECT_EQ(*s.get_field("fact_id"), 1u);
  EXPECT_EQ(s.get_field_name(1), "fact_id");
  EXPECT_EQ(s.get_field_entry(1).field_type.tag(), FieldTypeTag::U64);
  // The fast flag stood ahead of the type in the text, so seeing it here shows that early options
  // are kept until the type is known.
  EXPECT_TRUE(field_is_fast(s.get_field_entry(1).field_type));
  EXPECT_EQ(postings_record_option(s.get_field_entry(0).field_type), RecordOption::WithFreqsAndPositions);

  auto empty = read_schema("[]");
  ASSERT_TRUE(empty);
  EXPECT_EQ((*empty)->num_fields(), 0u);
  // With no fields at all, both path lookups report that nothing was found. For the column that is
  // a success holding nullopt, not an error.
  EXPECT_FALSE((*empty)->find_field_by_path("a"));
  EXPECT_EQ((*empty)->resolve_fast_field_column("a").value(), std::nullopt);
  EXPECT_EQ(s.get_field("nope").error().message(), "The field does not exist: 'nope'");
  EXPECT_EQ((*empty)->get_field("").error().message(), "The field does not exist: ''");
}

TEST(SchemaReader, RefusesMalformedEntries) {
  // Each text is paired with its full message. Where an entry has several faults, the message also
  // fixes which one is reported first: an entry with a bad type, bad options and no name reports
  // the name.
  const std::pair<const char*, const char*> cases[] = {
      {R"({})", "invalid type: map, expected struct Schema"},
      {R"(["title"])", "invalid type: string \"title\", expected struct FieldEntry"},
      {R"([["title", "text", {}]])", "invalid type: sequence, expected struct FieldEntry"},
      // The name is checked before anything about the type.
      {R"([{"type": "nope", "options": 1}])", "missing field `name`"},
      {R"([{}])", "missing field `name`"},
      {R"([{"name": "a", "name": "b", "type": "u64"}])", "duplicate field `name`"},
      {R"([{"name": 1, "type": "u64", "options": {}}])", "invalid type: integer `1`, expected a string"},
      {R"([{"name": "a", "type": "string", "options": {}}])",
       "unknown variant `string`, expected one of `text`, `u64`, `i64`, `f64`, `bool`, `date`, `facet`, `bytes`, "
       "`json_object`, `ip_addr`"},
      {R"([{"name": "a", "options": {}}])", "missing field `type`"},
      {R"([{"name": "a", "type": "text"}])", "missing field `options`"},
      {R"([{"name": "a", "type": "text", "options": {}, "type": "text"}])", "duplicate field `type`"},
      {R"([{"name": "a", "options": {}, "type": "text", "options": {}}])", "duplicate field `options`"},
      // Options held back until their type is known are still read by that type's rules.
      {R"([{"name": "a", "options": {"stored": true}, "type": "ip_addr"}])", "missing field `fast`"},
      {R"([{"name": "a", "type": "text", "options": {}}, {"name": "a", "type": "u64", "options": [true, null, false, true]}])",
       "Field already exists in schema a"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(message_of(text), message) << text;
}

TEST(SchemaBuilder, NumbersFieldsInOrderAndRefusesRepeatedNames) {
  SchemaBuilder builder;
  EXPECT_EQ(*build_schema(builder, {"a", FieldType::facet({})}), 0u);
  EXPECT_EQ(*build_schema(builder, {"b", FieldType::facet({})}), 1u);
  // The type differs from the first \"a\", so the name alone decides that this is a repeat.
  auto again = build_schema(builder, {"a", FieldType::u64({})});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "Schema error: 'Field already exists in schema a'");
  // The refused entry leaves no trace: the builder still builds, the schema has two fields, and
  // \"b\" keeps number 1.
  const SchemaHandle schema = builder.build();
  EXPECT_EQ(schema->num_fields(), 2u);
  EXPECT_EQ(*schema->get_field("b"), 1u);
}

// The names are chosen to collide. \"a\" is also the start of \"a.b\", and \"x.y\" is a JSON field
// with a dot in its own name. \"attrs\" and \"dotted\" differ only in dot expansion, and \"a\" and
// \"n\" are not fast. Changing an entry here changes the expected results of both path tests.
SchemaHandle path_schema() {
  auto schema = read_schema(R"([
    {"name": "a", "type": "u64", "options": {"indexed": true, "stored": false}},
    {"name": "a.b", "type": "u64", "options": {"indexed": true, "stored": false, "fast": true}},
    {"name": "attrs", "type": "json_object", "options": {"stored": false, "fast": true}},
    {"name": "dotted", "type": "json_object", "options": {"stored": false, "fast": true, "expand_dots_enabled": true}},
    {"name": "x.y", "type": "json_object", "options": {"stored": false, "fast": true, "expand_dots_enabled": true}},
    {"name": "n", "type": "u64", "options": {"indexed": true, "stored": false}},
    {"name": "tags", "type": "facet", "options": {"stored": false}},
    {"name": "body", "type": "text", "options": {"fast": {"with_tokenizer": "raw"}}}
  ])");
  EXPECT_TRUE(schema) << schema.error().message;
  return *schema;
}

TEST(Schema, FindsTheLongestFieldPrefixOfAPath) {
  const SchemaHandle schema = path_schema();
  // A case without a field expects no match, and its rest is then not compared.
  struct Case {
    const char* path;
    std::optional<std::string> field;
    const char* rest;
  };
  // The longest matching name wins: \"a.b.c\" gives \"a.b\" with rest \"c\", although \"a\" would
  // match too, while \"a.c\" falls back to \"a\". An escaped name is found only as a prefix before
  // a further dot, so \"a\\.b\" by itself finds nothing.
  const Case cases[] = {
      {"a", "a", ""},
      {"a.b", "a.b", ""},
      {"a.b.c", "a.b", "c"},
      {"a.c", "a", "c"},
      {"a\\.b.c", "a.b", "c"},  // the raw prefix fails, its unescaped form matches
      {"a\\.b", std::nullopt, ""},
      {"attrs.", "attrs", ""},
      {"attrs.k.l", "attrs", "k.l"},
      {"missing.k", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const auto found = schema->find_field_by_path(c.path);
    // This has to stop the test on a mismatch, because the lines below read both optionals.
    ASSERT_EQ(found.has_value(), c.field.has_value()) << c.path;
    if (!found) continue;
    EXPECT_EQ(schema->get_field_name(found->field), *c.field) << c.path;
    EXPECT_EQ(found->rest, c.rest) << c.path;
  }
}

TEST(Schema, ResolvesFastFieldColumns) {
  const SchemaHandle schema = path_schema();
  // Byte 0x01 separates the parts of a column name. An escaped dot stays a dot under \"attrs\" but
  // becomes a separator under \"dotted\", which expands dots. Some literals are split after \\x01
  // because a hex escape would otherwise swallow a following letter such as a or b.
  const std::pair<const char*, std::optional<std::string>> columns[] = {
      {"a.b", "a.b"},
      {"attrs", "attrs"},
      {"attrs.", "attrs"},
      {"attrs.k", "attrs\x01k"},
      {"attrs.a\\.b", "attrs\x01" "a.b"},
      {"dotted.a\\.b", "dotted\x01" "a\x01" "b"},
      {"x.y.k", "x.y\x01k"},  // dots of the field's own name are never expanded
      {"n.x", std::nullopt},  // a sub-path of a field that is not a JSON object
      {"tags", "tags"},       // facets are fast whatever their options say
      {"body", "body"},
      {"nothing", std::nullopt},
  };
  for (const auto& [path, column] : columns) {
    auto resolved = schema->resolve_fast_field_column(path);
    // Finding no column is a success with an empty optional. Only a field that exists but is not
    // fast gives an error.
    ASSERT_TRUE(resolved) << path << ": " << resolved.error().message();
    EXPECT_EQ(*resolved, column) << path;
  }
  // The bare field \"n\" is an error, while \"n.x\" in the table above is merely not found.
  auto not_fast = schema->resolve_fast_field_column("n");
  ASSERT_FALSE(not_fast);
  EXPECT_EQ(not_fast.error().message(), "An invalid argument was passed: 'Field \"n\" is not configured as fast field'");
  // The message quotes the path as it was passed.
  auto trailing_dot = schema->resolve_fast_field_column("a.");
  // The trailing dot leaves an empty rest, so the path means the field \"a\" itself, and that
  // field is not fast.
  ASSERT_FALSE(trailing_dot);
  EXPECT_EQ(trailing_dot.error().message(), "An invalid argument was passed: 'Field \"a.\" is not configured as fast field'");
}

TEST(JsonPath, SplitsAtUnescapedDots) {
  // A backslash is dropped and the character after it is taken literally, so an escaped dot does
  // not split and a backslash at the very end vanishes. Each unescaped dot adds one segment, even
  // an empty one: \"a..b\" gives three, and the empty path gives one.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"a..b", {"a", "", "b"}}, {"a\\b", {"ab"}},   {"a\\.b", {"a.b"}},
      {"a\\\\", {"a\\"}},       {"a\\", {"a"}},     {"", {""}},
      {".", {"", ""}},
  };
  for (const auto& [path, segments] : cases) EXPECT_EQ(split_json_path(path), segments) << path;

  JsonPathWriter writer;
  // Pushed before expansion is switched on, so the dot in \"f.g\" stays.
  writer.push_segment("f.g");
  writer.set_expand_dots(true);
  writer.push_segment("a.b");
  writer.push_segment("");
  // \"a.b\" was split in two by the expansion. The final empty segment adds only its separator,
  // which is why the path ends in 0x01.
  EXPECT_EQ(writer.path(), "f.g\x01" "a\x01" "b\x01");
}

}  // namespace
}  // namespace orvalin
