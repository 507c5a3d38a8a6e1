/*
 * Quotes text for debug messages, one decoded character at a time. Each character is escaped by
 * name, escaped by number when is_printable rejects it, or copied from the input. Paths take the
 * same route through their native string.
 */
#include "engine/storage/debug_text.h"

#include <fmt/format.h>

#include "base/text/unicode.h"

namespace orvalin {
namespace {

// Controls, line and paragraph separators, and the invisible format characters that would
// make a message misleading on a terminal.
bool is_printable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c == 0x00AD || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E)) return false;
  if ((c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return true;
}

}  // namespace

std::string debug_quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (std::size_t pos = 0; pos < text.size();) {
    const auto [c, length] = tolvaran::decode_utf8(text, pos);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\0': out += "\\0"; break;
      default:
        if (!is_printable(c)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        } else if (c == 0xFFFD) {
          // The decoder may have put U+FFFD in place of invalid bytes; copying the source here
          // would carry those bytes into the output.
          tolvaran::append_utf8(out, c);
        } else {
          out.append(text.substr(pos, length));
        }
    }
    pos += length;
  }
  out.push_back('"');
  return out;
}

std::string debug_quoted(const std::filesystem::path& path) { return debug_quoted(std::string_view(path.native())); }

}  // namespace orvalin
