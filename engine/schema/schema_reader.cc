/*
 * Walks a parsed JSON array and feeds its entries, in array order, to a SchemaBuilder, so an
 * element's position becomes its Field number. Each entry is read in two passes over its members,
 * one for the name and one for the type and options. The first error ends the reading, and the
 * partly filled builder is dropped with it.
 */
#include "engine/schema/schema_reader.h"

#include <array>

#include "engine/json/json_read.h"
#include "engine/schema/field_options_reader.h"

namespace orvalin {

using json::JsonResult;
using json::JsonValue;

namespace {

// The index of a name is cast to FieldTypeTag, so the order here must match the enum's values.
constexpr std::array<std::string_view, kFieldTypeCount> kTypeNames = {
    "text", "u64", "i64", "f64", "bool", "date", "facet", "bytes", "json_object", "ip_addr"};

JsonResult<FieldTypeTag> read_type_tag(const JsonValue& value) {
  auto name = json::read_string(value);
  if (!name) return std::unexpected(name.error());
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    if (kTypeNames[i] == *name) return static_cast<FieldTypeTag>(i);
  }
  return std::unexpected(json::unknown_variant(*name, kTypeNames, value.begin));
}

// The name is read first and on its own: an entry without one is refused before its type is
// looked at. The type and options follow in the order they stand; options met before the type
// wait for it.
JsonResult<FieldEntry> read_field_entry(const JsonValue& value) {
  if (!value.is_object()) return std::unexpected(json::invalid_type(value, "struct FieldEntry"));

  const json::JsonMember* name = nullptr;
  for (const json::JsonMember& member : value.members) {
    if (member.key != "name") continue;
    // The whole object is scanned even after a name is found, so that a second one is caught.
    if (name != nullptr) return std::unexpected(json::duplicate_field("name", member.key_position));
    if (!member.value.is_string()) return std::unexpected(json::invalid_type(member.value, "a string"));
    name = &member;
  }
  if (name == nullptr) return std::unexpected(json::missing_field("name", value.end));

  std::optional<FieldTypeTag> tag;
  // Points into the value being read, which outlives this function's use of it, so the options
  // need no copy.
  const JsonValue* pending_options = nullptr;
  std::optional<FieldType> field_type;
  bool options_seen = false;
  for (const json::JsonMember& member : value.members) {
    if (member.key == "type") {
      if (tag) return std::unexpected(json::duplicate_field("type", member.key_position));
      auto read = read_type_tag(member.value);
      if (!read) return std::unexpected(read.error());
      tag = *read;
      // With options first and "type": "u64" after them, the options are parked, and are read here
      // once the tag is known.
      if (pending_options != nullptr) {
        auto options = read_field_options(*tag, *pending_options);
        if (!options) return std::unexpected(options.error());
        field_type = std::move(*options);
        pending_options = nullptr;
      }
    } else if (member.key == "options") {
      if (options_seen) return std::unexpected(json::duplicate_field("options", member.key_position));
      // Set before the tag is checked, so a second "options" is refused even while the first is
      // still waiting.
      options_seen = true;
      if (!tag) {
        pending_options = &member.value;
        continue;
      }
      auto options = read_field_options(*tag, member.value);
      if (!options) return std::unexpected(options.error());
      field_type = std::move(*options);
    }
  }
  if (!tag) return std::unexpected(json::missing_field("type", value.end));
  if (!options_seen) return std::unexpected(json::missing_field("options", value.end));
  // With both keys seen, one of the two branches has filled field_type, so the dereference holds.
  return FieldEntry{name->value.text, std::move(*field_type)};
}

}  // namespace

JsonResult<SchemaHandle> deserialize_schema(const JsonValue& value) {
  if (!value.is_array()) return std::unexpected(json::invalid_type(value, "struct Schema"));
  SchemaBuilder builder;
  for (const JsonValue& element : value.elements) {
    auto entry = read_field_entry(element);
    if (!entry) return std::unexpected(entry.error());
    auto field = builder.add_field(std::move(*entry));
    // A repeated name shows up in the builder, after the entry itself was read, so the error is
    // placed at the entry's end.
    if (!field) return std::unexpected(json::data_error(std::move(field.error()), element.end));
  }
  return builder.build();
}

}  // namespace orvalin
