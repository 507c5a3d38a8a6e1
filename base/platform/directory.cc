#include "base/platform/directory.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/platform/files.h"

namespace tolvaran {
namespace {

struct DirClose {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

Result<std::vector<std::string>> list_directory(const std::filesystem::path& folder) {
  std::unique_ptr<DIR, DirClose> dir(::opendir(folder.c_str()));
  if (!dir) return fail(system_error_text(errno));

  std::vector<std::string> names;
  for (;;) {
    // readdir signals both the end and an error with null; only errno tells them apart.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return fail(system_error_text(errno));
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  return names;
}

}  // namespace tolvaran
