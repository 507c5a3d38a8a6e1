#pragma once
// The engine's message about an index, as a console line shows it.
#include <cstddef>
#include <string>

#include "engine/storage/engine_error.h"

namespace tolvaran {

// Characters of a file that a message quotes which are shown: enough to recognise it.
inline constexpr std::size_t kQuotedFileChars = 120;

// The error's message, printable, with the file it quotes (a damaged meta.json, after
// "Content: ") cut to kQuotedFileChars characters and "…".
std::string engine_error_text(const orvalin::EngineError& error);

}  // namespace tolvaran
