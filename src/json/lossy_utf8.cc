/*
 * Hands the bytes straight to utf8_lossy and returns its text.
 */
#include "src/json/lossy_utf8.h"

#include "base/text/unicode.h"

namespace tolvaran {

std::string lossy_utf8_string(std::string_view bytes) { return utf8_lossy(bytes); }

}  // namespace tolvaran
