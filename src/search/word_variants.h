#pragma once
// Whether two lower-case words count as forms of one word (nutrition and nutritional).
#include <string_view>

namespace tolvaran {

// Symmetric. Equal words are variants; a word ending in -ic, -ics or -ical never pairs with
// one that does not; otherwise their stems must be equal, or the shorter stem (5 bytes or
// more) must begin the longer one and leave one of a few derivational endings.
bool is_word_variant(std::string_view a, std::string_view b);

}  // namespace tolvaran
