#include "base/platform/regular_file.h"

#include <fcntl.h>

#include <cerrno>

#include "base/platform/files.h"

namespace tolvaran::platform {

std::string regular_file_error_text(int error_number) {
  if (error_number == kNotRegularFile) return "not a regular file (a folder, pipe or device)";
  return system_error_text(error_number);
}

std::expected<RegularFile, int> open_regular_file(const std::filesystem::path& path) {
  struct stat before;
  if (::stat(path.c_str(), &before) != 0) return std::unexpected(errno);
  if (!S_ISREG(before.st_mode)) return std::unexpected(kNotRegularFile);

  RegularFile file{UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)), {}};
  if (!file.fd.valid()) return std::unexpected(errno);
  if (::fstat(file.fd.get(), &file.info) != 0) return std::unexpected(errno);
  if (!S_ISREG(file.info.st_mode)) return std::unexpected(kNotRegularFile);
  // Reads of a regular file do not honour O_NONBLOCK, but clear it so nothing later depends on it.
  const int flags = ::fcntl(file.fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return std::unexpected(errno);
  return file;
}

}  // namespace tolvaran::platform
