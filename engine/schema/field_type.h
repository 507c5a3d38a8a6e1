#pragma once
// FieldType: a schema field's type, one of ten kinds in a fixed tag order, each carrying the
// options record of its kind, and the answers the engine takes from those options.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/schema/field_options.h"

namespace orvalin {

// The type of a term's value, stored as its code letter.
enum class ValueType : std::uint8_t {
  Str = 's',
  U64 = 'u',
  I64 = 'i',
  F64 = 'f',
  Bool = 'o',
  Date = 'd',
  Facet = 'h',
  Bytes = 'b',
  Json = 'j',
  IpAddr = 'p',
};

enum class FieldTypeTag : std::uint8_t {
  Str = 0,
  U64 = 1,
  I64 = 2,
  F64 = 3,
  Bool = 4,
  Date = 5,
  Facet = 6,
  Bytes = 7,
  JsonObject = 8,
  IpAddr = 9,
};
inline constexpr std::size_t kFieldTypeCount = 10;

class FieldType {
 public:
  using Options = std::variant<TextOptions, NumericOptions, DateOptions, FacetOptions, BytesOptions,
                               JsonObjectOptions, IpAddrOptions>;

  static FieldType str(TextOptions options) { return FieldType(FieldTypeTag::Str, std::move(options)); }
  static FieldType u64(NumericOptions options) { return FieldType(FieldTypeTag::U64, options); }
  static FieldType i64(NumericOptions options) { return FieldType(FieldTypeTag::I64, options); }
  static FieldType f64(NumericOptions options) { return FieldType(FieldTypeTag::F64, options); }
  static FieldType boolean(NumericOptions options) { return FieldType(FieldTypeTag::Bool, options); }
  static FieldType date(DateOptions options) { return FieldType(FieldTypeTag::Date, options); }
  static FieldType facet(FacetOptions options) { return FieldType(FieldTypeTag::Facet, options); }
  static FieldType bytes(BytesOptions options) { return FieldType(FieldTypeTag::Bytes, options); }
  static FieldType json_object(JsonObjectOptions options) {
    return FieldType(FieldTypeTag::JsonObject, std::move(options));
  }
  static FieldType ip_addr(IpAddrOptions options) { return FieldType(FieldTypeTag::IpAddr, options); }

  FieldTypeTag tag() const { return tag_; }
  ValueType value_type() const;
  const Options& options() const { return options_; }

  // The options record, or null when the field is of another kind.
  const TextOptions* text_options() const { return std::get_if<TextOptions>(&options_); }
  const NumericOptions* numeric_options() const { return std::get_if<NumericOptions>(&options_); }
  const DateOptions* date_options() const { return std::get_if<DateOptions>(&options_); }
  const FacetOptions* facet_options() const { return std::get_if<FacetOptions>(&options_); }
  const BytesOptions* bytes_options() const { return std::get_if<BytesOptions>(&options_); }
  const JsonObjectOptions* json_object_options() const { return std::get_if<JsonObjectOptions>(&options_); }
  const IpAddrOptions* ip_addr_options() const { return std::get_if<IpAddrOptions>(&options_); }

  bool operator==(const FieldType&) const = default;

 private:
  FieldType(FieldTypeTag tag, Options options) : tag_(tag), options_(std::move(options)) {}

  FieldTypeTag tag_;
  Options options_;
};

// "text", "u64", "i64", "f64", "bool", "date", "facet", "bytes", "json_object", "ip_addr".
std::string_view field_type_schema_name(FieldTypeTag tag);
// "Str", "U64", "I64", "F64", "Bool", "Date", "Facet", "Bytes", "JsonObject", "IpAddr".
std::string_view field_type_variant_name(FieldTypeTag tag);

// Whether the field has terms and postings.
bool field_is_indexed(const FieldType& type);
// What the postings of an indexed field hold: the indexing's record for text and JSON fields,
// Basic for the rest; absent when the field is not indexed.
std::optional<RecordOption> postings_record_option(const FieldType& type);
// Whether the field has a fast-field column.
bool field_is_fast(const FieldType& type);

}  // namespace orvalin
