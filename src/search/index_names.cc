/*
 * Derives both names from the same raw stem, so the index name and the folder differ only in the
 * suffix and in how invalid UTF-8 is treated.
 */
#include "src/search/index_names.h"

#include <string_view>

#include "base/text/unicode.h"

namespace tolvaran {
namespace {

std::string_view raw_stem(std::string_view name) {
  if (name == "." || name == "..") return name;
  const std::size_t dot = name.rfind('.');
  // "a.b.qem" gives "a.b", while ".qem" stays whole.
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

}  // namespace

std::string module_index_name(const std::filesystem::path& module_path) {
  const std::string name = module_path.filename().native();
  return utf8_lossy(raw_stem(name));
}

std::filesystem::path index_folder_path(const std::filesystem::path& module_path) {
  const std::string name = module_path.filename().native();
  // Uses the raw bytes, since a lossy stem could name a different folder.
  return module_path.parent_path() / (std::string(raw_stem(name)) + ".index");
}

}  // namespace tolvaran
