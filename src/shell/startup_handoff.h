#pragma once
// Running the newest verified program copy in this process's place before serving.
#include <optional>
#include <span>
#include <string>

namespace tolvaran {

// Tries the hand-off. Returns the exit code this process must end with, or nothing when it
// should go on and serve itself. `arguments` is the whole list, the program's path first.
std::optional<int> try_startup_handoff(std::span<const std::string> arguments);

}  // namespace tolvaran
