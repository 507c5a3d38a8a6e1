#include "base/text/char_case.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "base/text/unicode.h"

namespace tolvaran {

void append_full_lower_case(std::string& out, char32_t code_point) {
  if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    append_utf8(out, 0xFFFD);
    return;
  }
  UChar source[2];
  int32_t source_length = 0;
  U16_APPEND_UNSAFE(source, source_length, static_cast<UChar32>(code_point));  // checked above
  // A lone character has no cased neighbours, so no context rule can apply; the root locale
  // has no language rules. Full mappings expand to at most three characters.
  UChar lowered[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_strToLower(lowered, 8, source, source_length, "", &status);
  if (U_FAILURE(status) || length <= 0 || length > 8) {
    append_utf8(out, code_point);
    return;
  }
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(lowered, i, length, c);
    append_utf8(out, static_cast<char32_t>(c));
  }
}

}  // namespace tolvaran
