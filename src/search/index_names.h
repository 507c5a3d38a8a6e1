#pragma once
// How a module file names its search index.
#include <filesystem>
#include <string>

namespace tolvaran {

// The file name without its last extension (a leading dot starts no extension; "." and ".."
// stay whole), as lossy UTF-8; empty when the path has no file name. Hits carry this name and
// the knowledge base maps it back to the module.
std::string module_index_name(const std::filesystem::path& module_path);

// The index folder beside a module file: its stem followed by ".index" ("m/example.index" for
// "m/example.qem").
std::filesystem::path index_folder_path(const std::filesystem::path& module_path);

}  // namespace tolvaran
