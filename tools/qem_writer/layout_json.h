#pragma once
// The description members that shape the file rather than its content: "header", "blocks", "tables",
// the dictionary, the search index, the compression level and the signing key.
#include <filesystem>

#include "base/error.h"
#include "tools/qem_writer/json_fields.h"
#include "tools/qem_writer/module_description.h"

namespace tolvaran::writer {

// Reads those members of the description's top-level object into `description`; files named there
// are read relative to `base_dir`.
Result<void> read_layout_options(const json::Json& root, const std::filesystem::path& base_dir, ModuleDescription& description);

}  // namespace tolvaran::writer
