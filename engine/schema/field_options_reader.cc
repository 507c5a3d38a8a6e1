/*
 * Turns the JSON options of a schema field into the option structs, and from there into a
 * FieldType. read_field_options picks the reader for the tag; that reader hands
 * json::read_record_as a table of field names and a callback, which stores each value under the
 * field's index in the table. The readers for nested values, such as the indexing record or the
 * fast-field setting, plug into those callbacks. Errors travel up as JsonResult values, so the
 * first failed read ends the whole record. The code keeps no state between calls.
 */
#include "engine/schema/field_options_reader.h"

#include <array>
#include <span>
#include <string_view>

#include "engine/json/json_read.h"

namespace orvalin {

using json::assign;
using json::JsonResult;
using json::JsonValue;
using json::kOptional;
using json::kRequired;
using json::RecordField;
using json::RecordShape;

namespace {


// A unit enumeration: a stored name as a string, or an object with that name as its one key
// and null or an empty object as its value.
JsonResult<std::size_t> read_unit_variant(const JsonValue& value, std::span<const std::string_view> names) {
  // A linear search is enough for these short name tables. The match is exact and case-sensitive,
  // and the result is the position in the table, which the callers cast to an enumerator.
  auto find = [&](const std::string& name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return i;
    }
    return std::nullopt;
  };
  if (value.is_string()) {
    // The test is on the optional, not on the index, so a match at position 0 such as "basic"
    // counts as found.
    if (auto index = find(value.text)) return *index;
    return std::unexpected(json::unknown_variant(value.text, names, value.begin));
  }
  if (value.is_object()) {
    // The object form must name exactly one variant, so both {} and an object with two keys are
    // turned down here, before members[0] is touched.
    if (value.members.size() != 1) {
      return std::unexpected(json::invalid_value("map", "map with a single key", value.begin));
    }
    const json::JsonMember& member = value.members[0];
    const auto index = find(member.key);
    if (!index) return std::unexpected(json::unknown_variant(member.key, names, member.key_position));
    // A unit variant carries no data: {"freq": null} and {"freq": {}} both give index 1, the same
    // as the plain string "freq", while {"freq": 1} is a type error.
    const bool unit = member.value.is_null() || (member.value.is_object() && member.value.members.empty());
    if (!unit) return std::unexpected(json::invalid_type(member.value, "unit"));
    return *index;
  }
  return std::unexpected(json::invalid_type(value, "string or map"));
}

// A null gives an empty optional, which the option structs take to mean that the field is not
// indexed; anything else must be a valid indexing record.
JsonResult<std::optional<TextFieldIndexing>> read_optional_indexing(const JsonValue& value) {
  return json::read_nullable(value, read_text_field_indexing);
}

// In these tables the first flag applies to the object form and the second to the array form. The
// row order matters twice: it is the order of the array's values, and the row number is the field
// index that the matching switch receives. Moving a row therefore means renumbering the cases of
// its reader.
constexpr RecordField kTextOptionsFields[] = {
    {"indexing", kOptional, kOptional},
    {"stored", kOptional, kOptional},
    {"fast", kOptional, kOptional},
    {"coerce", kOptional, kOptional},
};
constexpr RecordField kTextFieldIndexingFields[] = {
    {"record", kOptional, kOptional},
    {"fieldnorms", kOptional, kOptional},
    {"tokenizer", kOptional, kOptional},
};
// The field norms are optional here and in the bytes table because their readers derive a missing
// value from "indexed"; the date and IP address tables require them, as their readers have no such
// fallback.
constexpr RecordField kNumericOptionsFields[] = {
    {"indexed", kRequired, kRequired}, {"fieldnorms", kOptional, kOptional}, {"fast", kOptional, kOptional},
    {"stored", kRequired, kRequired},  {"coerce", kOptional, kOptional},
};
constexpr RecordField kDateOptionsFields[] = {
    {"indexed", kRequired, kRequired}, {"fieldnorms", kRequired, kRequired}, {"fast", kOptional, kOptional},
    {"stored", kRequired, kRequired},  {"precision", kOptional, kOptional},
};
constexpr RecordField kFacetOptionsFields[] = {{"stored", kRequired, kRequired}};
constexpr RecordField kBytesOptionsFields[] = {
    {"indexed", kRequired, kRequired},
    {"fieldnorms", kOptional, kOptional},
    {"fast", kRequired, kRequired},
    {"stored", kRequired, kRequired},
};
// "indexing" may be left out of the object but not of the array.
constexpr RecordField kJsonObjectOptionsFields[] = {
    {"stored", kRequired, kRequired},
    {"indexing", kOptional, kRequired},
    {"fast", kRequired, kRequired},
    {"expand_dots_enabled", kOptional, kOptional},
};
// The order differs from the other tables, with "fast" first and "indexed" third. All four values
// are booleans, so a mix-up between this table and its switch would compile and silently swap
// options.
constexpr RecordField kIpAddrOptionsFields[] = {
    {"fast", kRequired, kRequired},
    {"stored", kRequired, kRequired},
    {"indexed", kRequired, kRequired},
    {"fieldnorms", kRequired, kRequired},
};

// The positions must equal the enumerator values of RecordOption, since the index is cast straight
// to the enum: "position" is at 2, which is WithFreqsAndPositions. These stored names are not the
// ones that record_option_name returns.
constexpr std::string_view kRecordOptionNames[] = {"basic", "freq", "position"};
constexpr std::string_view kDatePrecisionNames[] = {"seconds", "milliseconds", "microseconds", "nanoseconds"};

}  // namespace

JsonResult<std::optional<bool>> read_optional_bool(const JsonValue& value) {
  return json::read_nullable(value, json::read_bool);
}

// The name is taken as written; whether a tokenizer is registered under it is not checked at this
// point.
JsonResult<TokenizerName> read_tokenizer_name(const JsonValue& value) {
  auto name = json::read_string(value);
  if (!name) return std::unexpected(name.error());
  return TokenizerName(std::move(*name));
}

// The cast stays in range because the index comes from a table with one name for each enumerator.
JsonResult<RecordOption> read_record_option(const JsonValue& value) {
  auto index = read_unit_variant(value, kRecordOptionNames);
  if (!index) return std::unexpected(index.error());
  return static_cast<RecordOption>(*index);
}

JsonResult<DatePrecision> read_date_precision(const JsonValue& value) {
  auto index = read_unit_variant(value, kDatePrecisionNames);
  if (!index) return std::unexpected(index.error());
  return static_cast<DatePrecision>(*index);
}

// The form is chosen by the JSON type: true or false sets the flag, and an object must hold a
// string under "with_tokenizer". For example {"with_tokenizer": "raw", "x": 1} selects the
// tokenizer "raw" and ignores "x". An empty object, a null, a number, a string or an array ends in
// the error at the bottom.
JsonResult<FastFieldTextOptions> read_fast_field_text_options(const JsonValue& value) {
  FastFieldTextOptions options;
  if (value.is_boolean()) {
    options.value.emplace<FastFieldIsEnabled>().enabled = value.boolean;
    return options;
  }
  if (value.is_object()) {
    const std::string* tokenizer = nullptr;
    bool usable = true;
    for (const json::JsonMember& member : value.members) {
      if (member.key != "with_tokenizer") continue;
      // A second "with_tokenizer" key spoils the object even if both values are equal, and so does
      // a value that is not a string. Leaving the loop leads to the general error instead of a
      // more precise one.
      if (tokenizer != nullptr || !member.value.is_string()) {
        usable = false;
        break;
      }
      // This points into the caller's JSON value, which outlives the call; the text is copied only
      // once the whole object has been checked.
      tokenizer = &member.value.text;
    }
    if (usable && tokenizer != nullptr) {
      options.value.emplace<FastFieldEnabledWithTokenizer>().with_tokenizer.name = *tokenizer;
      return options;
    }
  }
  // Neither form fits; why the object form failed is not told.
  return std::unexpected(
      json::data_error("data did not match any variant of untagged enum FastFieldTextOptions", value.begin));
}

// The initial values in TextFieldIndexing serve for keys left out: Basic postings, field norms on
// and the tokenizer "default".
JsonResult<TextFieldIndexing> read_text_field_indexing(const JsonValue& value) {
  return json::read_record_as<TextFieldIndexing>(
      value, RecordShape{"TextFieldIndexing", kTextFieldIndexingFields},
      [](TextFieldIndexing& indexing, std::size_t field, const JsonValue& v) -> JsonResult<void> {
        switch (field) {
          case 0: return assign(read_record_option(v), indexing.record);
          case 1: return assign(json::read_bool(v), indexing.fieldnorms);
          default: return assign(read_tokenizer_name(v), indexing.tokenizer);
        }
      });
}

JsonResult<TextOptions> read_text_options(const JsonValue& value) {
  return json::read_record_as<TextOptions>(
      value, RecordShape{"TextOptions", kTextOptionsFields},
      [](TextOptions& options, std::size_t field, const JsonValue& v) -> JsonResult<void> {
        switch (field) {
          case 0: return assign(read_optional_indexing(v), options.indexing);
          case 1: return assign(json::read_bool(v), options.stored);
          case 2: return assign(read_fast_field_text_options(v), options.fast);
          default: return assign(json::read_bool(v), options.coerce);
        }
      });
}

// The setting for field norms is collected in a local optional because object keys may come in any
// order, so "indexed" may not be known yet when "fieldnorms" is read. It is settled after the
// whole record: {"indexed": true, "stored": false} gives field norms on, and adding "fieldnorms":
// false turns them off. A null counts as not set.
JsonResult<NumericOptions> read_numeric_options(const JsonValue& value) {
  std::optional<bool> fieldnorms;
  auto read = json::read_record_as<NumericOptions>(
      value, RecordShape{"NumericOptionsDeser", kNumericOptionsFields},
      [&](NumericOptions& options, std::size_t field, const JsonValue& v) -> JsonResult<void> {
        switch (field) {
          case 0: return assign(json::read_bool(v), options.indexed);
          case 1: return assign(read_optional_bool(v), fieldnorms);
          case 2: return assign(json::read_bool(v), options.fast);
          case 3: return assign(json::read_bool(v), options.stored);
          default: return assign(json::read_bool(v), options.coerce);
        }
      });
  // Field norms follow indexing unless set.
  if (read) read->fieldnorms = fieldnorms.value_or(read->indexed);
  // On failure the error goes out as it came, since the fallback above runs only on a successful
  // read.
  return read;
}

// Unlike the numeric and bytes readers, this one stores the field norms directly, so a record may
// have them differ from "indexed" only by saying so itself.
JsonResult<DateOptions> read_date_options(const JsonValue& value) {
  return json::read_record_as<DateOptions>(
      value, RecordShape{"DateOptions", kDateOptionsFields},
      [](DateOptions& options, std::size_t field, const JsonValue& v) -> JsonResult<void> {
        switch (field) {
          case 0: return assign(json::read_bool(v), options.indexed);
          case 1: return assign(json::read_bool(v), options.fieldnorms);
          case 2: return assign(json::read_bool(v), options.fast);
          case 3: return assign(json::read_bool(v), options.stored);
          default: return assign(read_date_precision(v), options.precision);
        }
      });
}

JsonResult<FacetOptions> read_facet_options(const JsonValue& value) {
  return json::read_record_as<FacetOptions>(
      value, RecordShape{"FacetOptions", kFacetOptionsFields},
      [](FacetOptions& options, std::size_t, const JsonValue& v) { return assign(json::read_bool(v), options.stored); });
}

// The same late decision as for numeric fields: the optional stays empty when the key is missing
// or null, and the final value of "indexed" then stands in for it.
JsonResult<BytesOptions> read_bytes_options(const JsonValue& value) {
  std::optional<bool> fieldnorms;
  auto read = json::read_record_as<BytesOptions>(
      value, RecordShape{"BytesOptionsDeser", kBytesOptionsFields},
      [&](BytesOptions& options, std::size_t field, const JsonValue& v) -> JsonResult<void> {
        switch (field) {
          case 0: return assign(json::read_bool(v), options.indexed);
          case 1: return assign(read_optional_bool(v), fieldnorms);
          case 2: return assign(json::read_bool(v), options.fast);
          default: return assign(json::read_bool(v), options.stored);
        }
      });
  if (read) read->fieldnorms = fieldnorms.value_or(read->indexed);
  return read;
}

// Only "stored" and "fast" are needed in the object form. In the array form a field without
// indexing must write null in second place, so that the values after it keep their positions.
JsonResult<JsonObjectOptions> read_json_object_options(const JsonValue& value) {
  return json::read_record_as<JsonObjectOptions>(
      value, RecordShape{"JsonObjectOptions", kJsonObjectOptionsFields},
      [](JsonObjectOptions& options, std::size_t field, const JsonValue& v) -> JsonResult<void> {
        switch (field) {
          case 0: return assign(json::read_bool(v), options.stored);
          case 1: return assign(read_optional_indexing(v), options.indexing);
          case 2: return assign(read_fast_field_text_options(v), options.fast);
          default: return assign(json::read_bool(v), options.expand_dots_enabled);
        }
      });
}

JsonResult<IpAddrOptions> read_ip_addr_options(const JsonValue& value) {
  return json::read_record_as<IpAddrOptions>(
      value, RecordShape{"IpAddrOptions", kIpAddrOptionsFields},
      [](IpAddrOptions& options, std::size_t field, const JsonValue& v) -> JsonResult<void> {
        switch (field) {
          case 0: return assign(json::read_bool(v), options.fast);
          case 1: return assign(json::read_bool(v), options.stored);
          case 2: return assign(json::read_bool(v), options.indexed);
          default: return assign(json::read_bool(v), options.fieldnorms);
        }
      });
}

// The U64, I64, F64 and Bool tags share one reader and one options struct, so the factory passed
// to wrap is what keeps them apart: it sets the tag in the resulting FieldType.
JsonResult<FieldType> read_field_options(FieldTypeTag tag, const JsonValue& options) {
  // Both parameters are generic, so one helper serves each pair of reader result and factory. The
  // options are moved because text and JSON options own tokenizer names.
  auto wrap = [](auto read, auto make) -> JsonResult<FieldType> {
    if (!read) return std::unexpected(read.error());
    return make(std::move(*read));
  };
  switch (tag) {
    case FieldTypeTag::Str: return wrap(read_text_options(options), FieldType::str);
    case FieldTypeTag::U64: return wrap(read_numeric_options(options), FieldType::u64);
    case FieldTypeTag::I64: return wrap(read_numeric_options(options), FieldType::i64);
    case FieldTypeTag::F64: return wrap(read_numeric_options(options), FieldType::f64);
    case FieldTypeTag::Bool: return wrap(read_numeric_options(options), FieldType::boolean);
    case FieldTypeTag::Date: return wrap(read_date_options(options), FieldType::date);
    case FieldTypeTag::Facet: return wrap(read_facet_options(options), FieldType::facet);
    case FieldTypeTag::Bytes: return wrap(read_bytes_options(options), FieldType::bytes);
    case FieldTypeTag::JsonObject: return wrap(read_json_object_options(options), FieldType::json_object);
    case FieldTypeTag::IpAddr: return wrap(read_ip_addr_options(options), FieldType::ip_addr);
  }
  // Reached only when the tag holds a number outside the enumerators. With no default case in the
  // switch, a compiler can warn when a new tag has no reader.
  return std::unexpected(json::data_error("unknown field type", options.begin));
}

}  // namespace orvalin
