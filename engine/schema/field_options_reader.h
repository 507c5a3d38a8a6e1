#pragma once
// Reading the "options" of a schema entry: the options record of the entry's type, from a JSON
// object (keys in any order, unknown keys skipped) or a JSON array of the values in field order.
#include <optional>

#include "engine/json/json_error.h"
#include "engine/json/json_value.h"
#include "engine/schema/field_options.h"
#include "engine/schema/field_type.h"

namespace orvalin {

// The FieldType of `tag` carrying the options read from `options`.
json::JsonResult<FieldType> read_field_options(FieldTypeTag tag, const json::JsonValue& options);

json::JsonResult<TextOptions> read_text_options(const json::JsonValue& value);
json::JsonResult<NumericOptions> read_numeric_options(const json::JsonValue& value);
json::JsonResult<DateOptions> read_date_options(const json::JsonValue& value);
json::JsonResult<FacetOptions> read_facet_options(const json::JsonValue& value);
json::JsonResult<BytesOptions> read_bytes_options(const json::JsonValue& value);
json::JsonResult<JsonObjectOptions> read_json_object_options(const json::JsonValue& value);
json::JsonResult<IpAddrOptions> read_ip_addr_options(const json::JsonValue& value);

json::JsonResult<TextFieldIndexing> read_text_field_indexing(const json::JsonValue& value);
json::JsonResult<FastFieldTextOptions> read_fast_field_text_options(const json::JsonValue& value);
json::JsonResult<RecordOption> read_record_option(const json::JsonValue& value);
json::JsonResult<DatePrecision> read_date_precision(const json::JsonValue& value);
json::JsonResult<std::optional<bool>> read_optional_bool(const json::JsonValue& value);
json::JsonResult<TokenizerName> read_tokenizer_name(const json::JsonValue& value);

}  // namespace orvalin
