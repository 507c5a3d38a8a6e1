#pragma once
// Text that is safe to write to a terminal: what comes from files, file names and peers may
// hold control characters that move the cursor, change colours or set the window's title.
#include <cstddef>
#include <string>
#include <string_view>

namespace tolvaran {

// The text with control characters (C0, DEL and C1), bidirectional controls (U+061C,
// U+200E-U+200F, U+202A-U+202E, U+2066-U+2069) and the line and paragraph separators (U+2028,
// U+2029) removed, so that module text cannot move the cursor, change colours, reorder the line
// or break it; line feeds are kept when `keep_line_feeds` is set. Invalid UTF-8 is shown as U+FFFD.
std::string printable_text(std::string_view text, bool keep_line_feeds = false);

// printable_text of at most `max_chars` characters, ending in "…" when more of the text was left
// out: a line that quotes a request or a file stays short whatever they hold.
std::string printable_excerpt(std::string_view text, std::size_t max_chars);

// Text from a client for a log line, of at most `max_chars` characters (ending in "…" when more
// was left out), in which nothing hides or acts: every control character, format character
// (general category Cf: zero-width and invisible characters, bidirectional controls, tags) and
// line or paragraph separator is shown as an escape such as \u200B (uppercase hex, at least four
// digits), each byte that is not UTF-8 as \xFF, and a backslash as \\. Two different texts never
// give the same line, unless it was cut.
std::string loggable_excerpt(std::string_view text, std::size_t max_chars);

}  // namespace tolvaran
