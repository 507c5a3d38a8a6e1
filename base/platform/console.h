#pragma once
// The process's standard streams: whether they are attached to a terminal, and whole writes.
#include <string_view>

namespace tolvaran {

// True when standard input reads from a terminal rather than a file or a pipe.
bool standard_input_is_console();

// True when standard output writes to a terminal, which shows colour sequences; false for a
// file or a pipe.
bool standard_output_is_console();

// True when standard error writes to a terminal, where a progress line can be rewritten in place.
bool standard_error_is_console();

// Writes the text to standard output or standard error and flushes it, so that lines from
// several threads and processes come out whole and in time.
void write_standard_output(std::string_view text);
void write_standard_error(std::string_view text);

}  // namespace tolvaran
