#pragma once
// Reads one whole JSON document (RFC 8259) into a JsonValue tree.
//
// Whitespace is space, tab, line feed and carriage return; nothing but whitespace may follow
// the top-level value ("trailing characters"); at most 127 arrays and objects may nest, the
// top-level value counting as the first ("recursion limit exceeded"). Strings must be valid
// UTF-8 and their \u escapes must pair surrogates. Repeated object keys are kept: refusing them
// is up to the typed readers, which know which keys matter. A document of more than kMaxValues
// values (containers, members' values and elements all counting) is refused ("too many
// values"): every value costs far more held than written, so the count bounds what a parse holds.
#include <cstddef>
#include <string_view>

#include "engine/json/json_error.h"
#include "engine/json/json_value.h"

namespace orvalin::json {

inline constexpr int kMaxNesting = 127;
// An index's meta.json holds about ten values a segment or field; this allows thousands of both.
inline constexpr std::size_t kMaxValues = 65'536;

JsonResult<JsonValue> parse_json(std::string_view text);

}  // namespace orvalin::json
