#pragma once
// Walks the lines of a text file's contents.
#include <cstddef>
#include <string_view>

namespace tolvaran {

// Calls `each(line, line_number)` for every line of `text`, numbered from 1, without its "\n"
// or "\r\n", until a call returns an error; returns that error, or success. A final "\n" ends
// the last line rather than starting an empty one.
template <class Each>
auto for_each_text_line(std::string_view text, Each&& each) -> decltype(each(text, std::size_t{})) {
  std::size_t line_number = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto outcome = each(line, line_number); !outcome) return outcome;
  }
  return {};
}

}  // namespace tolvaran
