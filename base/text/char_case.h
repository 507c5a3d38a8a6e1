#pragma once
// Case mapping of single characters, without the context rules that whole-string mapping applies.
#include <string>

namespace tolvaran {

// Appends the full lower-case mapping of one character as UTF-8: the simple mapping plus the
// unconditional expansions (U+0130 becomes "i" and U+0307), with no language and no context
// rules, so capital sigma always becomes U+03C3. A character that has no mapping, or an invalid
// code point, is appended unchanged (an invalid one as U+FFFD).
void append_full_lower_case(std::string& out, char32_t code_point);

}  // namespace tolvaran
