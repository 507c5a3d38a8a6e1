#pragma once
// The terminal the shell's modes talk to, and the small text rules of console output: colour
// choice, control characters stripped from module text, cutting and padding by characters.
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "base/text/printable_text.h"

namespace tolvaran {

// The streams of a terminal mode. `output_is_console` is asked once per answer, after NO_COLOR
// and FORCE_COLOR, whether `out` shows colour sequences.
struct Terminal {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  std::function<bool()> output_is_console;
};

// Standard input, output and error, with colour when standard output is a terminal.
Terminal standard_terminal();

// NO_COLOR present (whatever its value) turns colour off; otherwise FORCE_COLOR present turns it
// on; otherwise colour is on exactly when the output is a console. Reads the environment on
// every call.
bool colour_enabled(const Terminal& terminal);

// Number of characters (Unicode scalar values) of UTF-8 text: bytes that are not 0x80 to 0xBF.
std::size_t count_chars(std::string_view text);

// The first `max_chars` characters, cut on a character boundary.
std::string_view first_chars(std::string_view text, std::size_t max_chars);

// A copy of the text when it has at most `max_chars` characters; otherwise its first
// `max_chars` characters and "...".
std::string truncate_chars(std::string_view text, std::size_t max_chars);

// The text filled with spaces on the right (pad_right) or the left (pad_left) to `width`
// characters; a longer text is kept whole.
std::string pad_right(std::string_view text, std::size_t width);
std::string pad_left(std::string_view text, std::size_t width);

}  // namespace tolvaran
