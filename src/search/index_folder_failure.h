#pragma once
// The line that reports an index folder beside a module that could not be opened.
#include <string>
#include <string_view>

#include "engine/storage/engine_error.h"

namespace tolvaran {

// "skipped index {folder}: {error}", with the hint that an index folder needs a writable
// location only when the system refused access; other failures (a damaged or oversized file)
// are not mended by moving the folder.
std::string index_folder_failure_line(std::string_view shown_folder, const orvalin::EngineError& error);

}  // namespace tolvaran
