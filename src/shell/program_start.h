#pragma once
// Starting a verified program copy: without waiting (the restart) or waiting for its exit
// code (the start-up hand-off). A copy is always started from the descriptor it was verified
// through, never looked up by name again.
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "src/shell/program_signature.h"

namespace tolvaran {

// One argument as it would stand on a command line: unchanged unless empty or holding a
// space, tab or double quote; otherwise in double quotes, with backslashes doubled before a
// quote and at the end. Used for command lines shown to people; the child itself receives an
// argument vector.
std::string quote_argument(std::string_view text);

// Starts `copy` with `arguments` (the program path is not among them) and returns without
// waiting. Refuses a copy changed in place since it was verified. Errors:
// "{system text} (os error {n})", or "{path} changed after it was verified."
Result<void> start_program_copy(const VerifiedProgramCopy& copy, std::span<const std::string> arguments);

// Replaces the running process with `copy` (same process id, terminal and parent). Returns
// only on failure, with the errors of start_program_copy.
Result<void> switch_to_program_copy(const VerifiedProgramCopy& copy, std::span<const std::string> arguments);

// Starts `copy` like start_program_copy and waits for it; gives its exit code (128 + the
// signal number when a signal ended it). Errors as for start_program_copy, or a failed wait.
Result<int> run_program_copy(const VerifiedProgramCopy& copy, std::span<const std::string> arguments);

}  // namespace tolvaran
