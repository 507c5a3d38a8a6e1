#include "base/platform/console.h"

#include <unistd.h>

namespace tolvaran {

bool standard_input_is_console() { return ::isatty(STDIN_FILENO) == 1; }

bool standard_output_is_console() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace tolvaran
