#include "base/platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "base/platform/files.h"
#include "base/platform/unique_fd.h"

namespace tolvaran {

Result<FileLock> FileLock::acquire(const std::filesystem::path& path, std::chrono::milliseconds wait_limit) {
  const auto failed = [&](int error_number) {
    return fail(fmt::format("{} could not be locked: {}", path.string(), system_error_text(error_number)));
  };
  // Read-only is enough for flock(), and a folder can only be opened that way.
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return failed(errno);

  // flock() locks belong to the open file description, so two opens in one process exclude
  // each other as well. It has no time-out of its own: try, then wait a little, until the limit.
  const auto deadline = std::chrono::steady_clock::now() + wait_limit;
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return FileLock(fd.release());
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return failed(errno);
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline)
      return fail(fmt::format("{} stayed locked by another writer for {} ms", path.string(), wait_limit.count()));
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

Result<std::optional<FileLock>> FileLock::try_acquire(const std::filesystem::path& path) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return fail(fmt::format("{} could not be locked: {}", path.string(), system_error_text(errno)));
  for (;;) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return std::optional<FileLock>(FileLock(fd.release()));
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return std::optional<FileLock>();
    return fail(fmt::format("{} could not be locked: {}", path.string(), system_error_text(errno)));
  }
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
