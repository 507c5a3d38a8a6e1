#pragma once
// The program's entry: the command line, folders, settings, start-up lines, the hand-off,
// loading the modules and the catalogue, and dispatch to exactly one mode.
#include <span>
#include <string>

namespace tolvaran {

// The exit status after a module file changed under the running program (cut short or
// overwritten while mapped), distinct from the start-up failures (1) and usage errors (2).
inline constexpr int kChangedFileExitStatus = 74;

// `arguments` is the whole command line, the program's own path first. Returns the exit code.
int run_program(std::span<const std::string> arguments);

}  // namespace tolvaran
