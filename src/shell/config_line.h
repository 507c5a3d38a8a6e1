#pragma once
// One line of config.md as a setting: the lenient reading that lets the file be edited by hand
// with Markdown decoration around keys and values.
#include <optional>
#include <string>
#include <string_view>

namespace tolvaran {

struct ConfigLine {
  std::string key;    // canonical: ASCII lower case, spaces turned into '_'
  std::string value;  // trimmed, backquotes and '*' removed from both ends
};

// Nothing for blank lines, headings and comments ('#', "<!--") and lines without ':' or '='.
// `line` is UTF-8 without its line end.
std::optional<ConfigLine> parse_config_md(std::string_view line);

}  // namespace tolvaran
