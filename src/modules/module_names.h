#pragma once
// Slugs, display names and versions of modules.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/modules/module_file.h"

namespace tolvaran {

// The file name without its last extension (a leading dot starts no extension), as lossy UTF-8;
// empty when the path has no file name.
std::string file_stem_text(const std::filesystem::path& path);
// The file name as lossy UTF-8.
std::string file_name_text(const std::filesystem::path& path);

std::string read_module_slug(const ModuleFile& module);
std::string read_module_name(const ModuleFile& module);
std::string display_module_name(std::string_view slug, std::string_view name);

struct ModuleVersion {
  std::vector<std::uint64_t> parts;
  std::uint64_t build_time = 0;
};
ModuleVersion parse_module_version(const ModuleFile& module);
// Part by part as unsigned numbers; when one list is a prefix of the other, the longer is greater.
bool version_parts_greater(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b);

}  // namespace tolvaran
