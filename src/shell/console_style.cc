/*
 * Decides on colour, and measures, cuts and pads UTF-8 text by counting the bytes that begin a
 * character. The cutting and padding functions rest on one byte test, so they agree on what a
 * character is. Widths are in characters, not screen columns.
 */
#include "src/shell/console_style.h"

#include <cstdlib>
#include <iostream>

#include "base/platform/console.h"
#include "base/text/unicode.h"

namespace tolvaran {
namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

Terminal standard_terminal() { return Terminal{std::cin, std::cout, std::cerr, standard_output_is_console}; }

bool colour_enabled(const Terminal& terminal) {
  if (std::getenv("NO_COLOR") != nullptr) return false;
  if (std::getenv("FORCE_COLOR") != nullptr) return true;
  // An unset function means no colour; calling it would throw.
  return terminal.output_is_console && terminal.output_is_console();
}

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += is_continuation_byte(c) ? 0 : 1;
  return count;
}

std::string_view first_chars(std::string_view text, std::size_t max_chars) {
  std::size_t seen = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (is_continuation_byte(text[pos])) continue;
    // Tested only where a character begins, so the trailing bytes of the last kept one stay with
    // it.
    if (seen == max_chars) return text.substr(0, pos);
    ++seen;
  }
  return text;
}

std::string truncate_chars(std::string_view text, std::size_t max_chars) {
  const std::string_view head = first_chars(text, max_chars);
  if (head.size() == text.size()) return std::string(text);
  std::string out(head);
  out += "...";
  return out;
}

std::string pad_right(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t chars = count_chars(text);
  // Without this test, text longer than width would make the unsigned difference wrap to a huge
  // fill.
  if (chars < width) out.append(width - chars, ' ');
  return out;
}

std::string pad_left(std::string_view text, std::size_t width) {
  const std::size_t chars = count_chars(text);
  std::string out(chars < width ? width - chars : 0, ' ');
  out += text;
  return out;
}

}  // namespace tolvaran
