/*
 * Answers questions about a field type from its tag and its options record. Names and term codes
 * come from tables indexed by the tag, while the checks for indexing and fast columns visit the
 * options variant and branch on the struct it holds. Nothing here changes a FieldType.
 */
#include "engine/schema/field_type.h"

#include <array>

namespace orvalin {
namespace {

// The entries must follow the order of FieldTypeTag. The array type rejects too many names but not
// too few: a missing one would compile and leave an empty name at the end.
constexpr std::array<std::string_view, kFieldTypeCount> kSchemaNames = {
    "text", "u64", "i64", "f64", "bool", "date", "facet", "bytes", "json_object", "ip_addr"};
constexpr std::array<std::string_view, kFieldTypeCount> kVariantNames = {
    "Str", "U64", "I64", "F64", "Bool", "Date", "Facet", "Bytes", "JsonObject", "IpAddr"};
// By tag: the code letter of the field's terms.
constexpr std::string_view kValueCodes = "suifodhbjp";

}  // namespace

// The letter is itself the enumerator's value, so the cast needs no mapping: Facet is tag 6, and
// position 6 holds 'h', which is ValueType::Facet.
ValueType FieldType::value_type() const { return static_cast<ValueType>(kValueCodes[static_cast<std::size_t>(tag_)]); }

std::string_view field_type_schema_name(FieldTypeTag tag) { return kSchemaNames[static_cast<std::size_t>(tag)]; }
std::string_view field_type_variant_name(FieldTypeTag tag) { return kVariantNames[static_cast<std::size_t>(tag)]; }

std::string_view record_option_name(RecordOption option) {
  switch (option) {
    case RecordOption::Basic: return "Basic";
    case RecordOption::WithFreqs: return "WithFreqs";
    case RecordOption::WithFreqsAndPositions: return "WithFreqsAndPositions";
  }
  // Reached only for a value outside the enumerators.
  return "Basic";
}

std::string_view date_precision_name(DatePrecision precision) {
  switch (precision) {
    case DatePrecision::Seconds: return "Seconds";
    case DatePrecision::Milliseconds: return "Milliseconds";
    case DatePrecision::Microseconds: return "Microseconds";
    case DatePrecision::Nanoseconds: return "Nanoseconds";
  }
  return "Seconds";
}

bool field_is_indexed(const FieldType& type) {
  return std::visit(
      [](const auto& options) -> bool {
        using T = std::decay_t<decltype(options)>;
        if constexpr (std::is_same_v<T, TextOptions> || std::is_same_v<T, JsonObjectOptions>) {
          return options.indexing.has_value();
        } else if constexpr (std::is_same_v<T, FacetOptions>) {
          // Facet options have no indexing switch; such a field always has terms.
          return true;
        } else {
          return options.indexed;
        }
      },
      type.options());
}

// Text and JSON fields choose their own record option. An indexed number, date, bytes or IP
// address field gives Basic, and a facet field always does.
std::optional<RecordOption> postings_record_option(const FieldType& type) {
  if (const auto* text = type.text_options()) {
    if (text->indexing) return text->indexing->record;
    return std::nullopt;
  }
  if (const auto* json = type.json_object_options()) {
    if (json->indexing) return json->indexing->record;
    return std::nullopt;
  }
  if (!field_is_indexed(type)) return std::nullopt;
  return RecordOption::Basic;
}

bool field_is_fast(const FieldType& type) {
  return std::visit(
      [](const auto& options) -> bool {
        using T = std::decay_t<decltype(options)>;
        if constexpr (std::is_same_v<T, TextOptions> || std::is_same_v<T, JsonObjectOptions>) {
          return options.fast.is_enabled();
        } else if constexpr (std::is_same_v<T, FacetOptions>) {
          // A facet field always has a column, whatever its options say.
          return true;
        } else {
          return options.fast;
        }
      },
      type.options());
}

}  // namespace orvalin
