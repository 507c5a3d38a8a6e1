#pragma once
// Debug texts of field types and their options in the engine's structure form:
//   NumericOptions { indexed: true, fieldnorms: true, fast: false, stored: false, coerce: false }
// and, in the alternate form, one field per line indented by four blanks, each followed by a
// comma, nested values indented further.
#include <string>

#include "engine/schema/field_options.h"
#include "engine/schema/field_type.h"

namespace orvalin {

std::string debug_text(const TextFieldIndexing& indexing, bool alternate = false);
std::string debug_text(const FastFieldTextOptions& fast, bool alternate = false);
std::string debug_text(const TextOptions& options, bool alternate = false);
std::string debug_text(const NumericOptions& options, bool alternate = false);
std::string debug_text(const DateOptions& options, bool alternate = false);
std::string debug_text(const FacetOptions& options, bool alternate = false);
std::string debug_text(const BytesOptions& options, bool alternate = false);
std::string debug_text(const JsonObjectOptions& options, bool alternate = false);
std::string debug_text(const IpAddrOptions& options, bool alternate = false);
// The variant's name with its options in parentheses: "U64(NumericOptions { ... })".
std::string debug_text(const FieldType& type, bool alternate = false);

}  // namespace orvalin
