#pragma once
// One displayed line of an answer layout and the tidying every displayed sentence gets.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {

struct LayoutLine {
  std::string text;                // one sentence, capitalised, ending in punctuation
  std::vector<std::size_t> facts;  // positions in the cited-fact list, in folding order; never empty

  friend bool operator==(const LayoutLine&, const LayoutLine&) = default;
};

// Trims White_Space at both ends, upper-cases the first character (full mapping) and appends
// "." unless the text ends in ".", "!", "?", ":" or ";". A blank text gives the empty text.
std::string clean_line_text(std::string_view text);

// True for the bytes that end a sentence as clean_line_text sees it.
bool is_sentence_end(char c);

}  // namespace tolvaran
