#include "base/text/printable_text.h"

#include "base/text/unicode.h"

namespace tolvaran {
namespace {

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string printable_text(std::string_view text, bool keep_line_feeds) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar decoded = decode_utf8(text, pos);
    const char32_t c = decoded.code_point;
    if (!is_control(c) || (keep_line_feeds && c == U'\n')) append_utf8(out, c);
    pos += decoded.length;
  }
  return out;
}

}  // namespace tolvaran
