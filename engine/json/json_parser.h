#pragma once
// Reads one whole JSON document (RFC 8259) into a JsonValue tree.
//
// Whitespace is space, tab, line feed and carriage return; nothing but whitespace may follow
// the top-level value ("trailing characters"); at most 127 arrays and objects may nest, the
// top-level value counting as the first ("recursion limit exceeded"). Strings must be valid
// UTF-8 and their \u escapes must pair surrogates. Repeated object keys are kept: refusing them
// is up to the typed readers, which know which keys matter.
#include <string_view>

#include "engine/json/json_error.h"
#include "engine/json/json_value.h"

namespace orvalin::json {

inline constexpr int kMaxNesting = 127;

JsonResult<JsonValue> parse_json(std::string_view text);

}  // namespace orvalin::json
