#include "base/platform/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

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

std::expected<std::vector<std::uint8_t>, int> read_regular_file(const std::filesystem::path& path,
                                                                std::uint64_t max_bytes) {
  auto file = open_regular_file(path);
  if (!file) return std::unexpected(file.error());
  // Read to the end rather than trusting the size: the file may change while being read. One
  // byte past the limit is enough to know the file is too large.
  constexpr std::size_t kPiece = 64 * 1024;
  std::vector<std::uint8_t> bytes;
  for (;;) {
    const std::size_t used = bytes.size();
    if (used > max_bytes) return std::unexpected(EFBIG);
    const std::uint64_t room = max_bytes - used;
    const std::size_t piece = room < kPiece ? static_cast<std::size_t>(room) + 1 : kPiece;
    bytes.resize(used + piece);
    const ssize_t n = ::read(file->fd.get(), bytes.data() + used, piece);
    if (n < 0) {
      bytes.resize(used);
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    bytes.resize(used + static_cast<std::size_t>(n));
    if (n == 0) return bytes;
  }
}

}  // namespace tolvaran::platform
