#include "base/text/printable_text.h"

#include <cstdint>

#include <fmt/format.h>

#include "base/text/unicode.h"

namespace tolvaran {
namespace {

// C0, DEL and C1; the bidirectional controls, which reorder what follows them on the line (a
// file name "exe.txt" can be shown as "txt.exe"); and the line and paragraph separators, which
// some terminals and log viewers take for line breaks.
bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Appends the printable characters of `text`, at most `max_chars` of them; true when a
// printable character was left out.
bool append_printable(std::string& out, std::string_view text, bool keep_line_feeds, std::size_t max_chars) {
  std::size_t kept = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar decoded = decode_utf8(text, pos);
    const char32_t c = decoded.code_point;
    pos += decoded.length;
    if (is_control(c) && !(keep_line_feeds && c == U'\n')) continue;
    if (kept == max_chars) return true;
    append_utf8(out, c);
    ++kept;
  }
  return false;
}

}  // namespace

std::string printable_text(std::string_view text, bool keep_line_feeds) {
  std::string out;
  out.reserve(text.size());
  append_printable(out, text, keep_line_feeds, text.size());
  return out;
}

std::string printable_excerpt(std::string_view text, std::size_t max_chars) {
  std::string out;
  if (append_printable(out, text, false, max_chars)) out += "\u2026";
  return out;
}

std::string loggable_excerpt(std::string_view text, std::size_t max_chars) {
  static constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";
  std::string out;
  std::size_t kept = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar decoded = decode_utf8(text, pos);
    const std::string_view bytes = text.substr(pos, decoded.length);
    const char32_t c = decoded.code_point;
    pos += decoded.length;
    if (kept == max_chars) {
      out += "\u2026";
      break;
    }
    ++kept;
    if (c == U'\uFFFD' && bytes != kReplacementChar) {
      for (const char byte : bytes) out += fmt::format("\\x{:02X}", static_cast<unsigned char>(byte));
    } else if (c == U'\\') {
      out += "\\\\";
    } else if (is_control(c) || is_format_char(c)) {
      out += fmt::format("\\u{:04X}", static_cast<std::uint32_t>(c));
    } else {
      out.append(bytes);
    }
  }
  return out;
}

}  // namespace tolvaran
