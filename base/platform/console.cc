/*
 * Checks the standard descriptors with isatty and writes through the C streams, emptying their
 * buffer before each write returns.
 */
#include "base/platform/console.h"

#include <unistd.h>

#include <cstdio>

namespace tolvaran {

bool standard_input_is_console() { return ::isatty(STDIN_FILENO) == 1; }

bool standard_output_is_console() { return ::isatty(STDOUT_FILENO) == 1; }

bool standard_error_is_console() { return ::isatty(STDERR_FILENO) == 1; }

void write_standard_output(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  // A piped stdout is fully buffered, so unflushed text would sit there until the buffer fills.
  std::fflush(stdout);
}

void write_standard_error(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace tolvaran
