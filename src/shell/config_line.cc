/*
 * Reads one hand-edited line into a key and a value by peeling off Markdown decoration in stages.
 * parse_config_md first turns away lines that hold no setting, then strips leading markers, splits
 * at the first separator and lets clean_part tidy each half. For example, "- **Web Port**: `8080`"
 * gives web_port and 8080.
 */
#include "src/shell/config_line.h"

#include "base/text/ascii.h"
#include "base/text/unicode.h"

namespace tolvaran {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view strip_leading(std::string_view text, std::string_view set) {
  const std::size_t start = text.find_first_not_of(set);
  // Text made up wholly of the set gives an empty view; substr at npos would throw.
  return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

std::string_view strip_both_ends(std::string_view text, char c) {
  while (!text.empty() && text.front() == c) text.remove_prefix(1);
  while (!text.empty() && text.back() == c) text.remove_suffix(1);
  return text;
}

// Trim, drop backquotes then '*' from both ends, trim again.
std::string_view clean_part(std::string_view text) {
  text = trim_white_space(text);
  text = strip_both_ends(text, '`');
  text = strip_both_ends(text, '*');
  return trim_white_space(text);
}

}  // namespace

std::optional<ConfigLine> parse_config_md(std::string_view line) {
  std::string_view rest = trim_white_space(line);
  while (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
  if (rest.empty() || rest.starts_with('#') || rest.starts_with("<!--")) return std::nullopt;

  // Table bar, emphasis, list bullet and quote marker, then an opening code span.
  rest = strip_leading(rest, "|*->");
  rest = strip_leading(rest, "`");
  rest = trim_white_space(rest);

  // The first of either sign splits, so "host = a:b" keeps the colon in its value. "port:" gives
  // an empty value, not a rejected line.
  const std::size_t separator = rest.find_first_of(":=");
  if (separator == std::string_view::npos) return std::nullopt;

  ConfigLine out;
  for (const char c : clean_part(rest.substr(0, separator))) out.key.push_back(c == ' ' ? '_' : ascii_lower(c));
  out.value = std::string(clean_part(rest.substr(separator + 1)));
  return out;
}

}  // namespace tolvaran
