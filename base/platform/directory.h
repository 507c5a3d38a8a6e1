#pragma once
// Directory listing.
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"

namespace tolvaran {

// The names of the entries of a folder (files, folders, anything), without "." and "..", in
// the order the system gives them. The error carries the system's text only.
Result<std::vector<std::string>> list_directory(const std::filesystem::path& folder);

}  // namespace tolvaran
