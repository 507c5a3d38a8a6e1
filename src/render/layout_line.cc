/*
 * Tidies one sentence for display, building a new string because upper-casing can change the
 * length of the first character.
 */
#include "src/render/layout_line.h"

#include "base/text/unicode.h"

namespace tolvaran {
namespace {

constexpr std::string_view kSentenceEnds = ".!?:;";
constexpr char kAddedEnd = '.';

}  // namespace

bool is_sentence_end(char c) { return kSentenceEnds.find(c) != std::string_view::npos; }

std::string clean_line_text(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return {};
  // The decoded length keeps a multi-byte first character whole when the text is split.
  const std::size_t first_length = decode_utf8(trimmed, 0).length;
  std::string line = to_upper(trimmed.substr(0, first_length));
  line.append(trimmed.substr(first_length));
  if (!is_sentence_end(line.back())) line.push_back(kAddedEnd);
  return line;
}

}  // namespace tolvaran
