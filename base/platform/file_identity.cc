/*
 * Builds a file's identity from a single stat call, so its fields belong together.
 */
#include "base/platform/file_identity.h"

#include <sys/stat.h>

#include "base/platform/file_identity_of_stat.h"

namespace tolvaran {

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
  struct stat info {};
  // A dangling link or an unsearchable folder also ends here.
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return identity_of(info);
}

}  // namespace tolvaran
