#include "base/platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <fmt/format.h>

#include "base/platform/files.h"
#include "base/platform/unique_fd.h"

namespace tolvaran {

Result<FileLock> FileLock::acquire(const std::filesystem::path& lock_path) {
  platform::UniqueFd fd(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    return fail(fmt::format("{} could not be locked: {}", lock_path.string(), system_error_text(errno)));
  }
  // flock() locks belong to the open file description, so two opens in one process exclude
  // each other as well.
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    return fail(fmt::format("{} could not be locked: {}", lock_path.string(), system_error_text(errno)));
  }
  return FileLock(fd.release());
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// Closing the descriptor releases the lock.
FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tolvaran
