#include "base/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "base/platform/regular_file.h"
#include "base/platform/unique_fd.h"
#include "base/platform/write_all.h"

namespace tolvaran {
namespace {

// Read-side errors of read_whole_file name the file.
std::unexpected<Error> fail_path(const std::filesystem::path& path, int error_number) {
  return fail(fmt::format("{}: {}", path.string(), system_error_text(error_number)));
}

// Creates a new file beside `path` that no other writer can have: the process id keeps
// processes apart, the counter keeps threads apart, and O_EXCL catches a stale leftover of
// an earlier process with the same id. The mode honours the umask like any new file.
Result<std::pair<platform::UniqueFd, std::string>> create_temporary_beside(const std::filesystem::path& path) {
  static std::atomic<std::uint64_t> counter{0};
  constexpr int kAttempts = 64;
  int error_number = EEXIST;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = fmt::format("{}.tmp-{}-{}", path.string(), ::getpid(), counter.fetch_add(1));
    platform::UniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.valid()) return std::pair{std::move(fd), std::move(name)};
    error_number = errno;
    if (error_number != EEXIST) break;
  }
  return fail_path(path, error_number);
}

// After a rename, the folder entry itself must reach the disk for the new name to survive a
// crash. The content is already in place, so a failure here is not reported.
void sync_parent_folder(const std::filesystem::path& path) {
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
  platform::UniqueFd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

}  // namespace

std::string system_error_text(int error_number) {
  char buffer[256];
  // The GNU form may return a static string instead of filling the buffer.
  return ::strerror_r(error_number, buffer, sizeof buffer);
}

Result<ReadFile> ReadFile::open(const std::filesystem::path& path) {
  auto opened = platform::open_regular_file(path);
  if (!opened) return fail(platform::regular_file_error_text(opened.error()));
  return ReadFile(opened->fd.release());
}

Result<std::size_t> ReadFile::read(std::span<std::uint8_t> out) {
  for (;;) {
    const ssize_t n = ::read(fd_, out.data(), out.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return fail(system_error_text(errno));
  }
}

ReadFile::ReadFile(ReadFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ReadFile::~ReadFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::uint64_t> read_file_size(const std::filesystem::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return fail(system_error_text(errno));
  return static_cast<std::uint64_t>(info.st_size);
}

Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
  auto bytes = platform::read_regular_file(path, max_bytes);
  if (bytes) return std::move(*bytes);
  if (bytes.error() == EFBIG) return fail(fmt::format("{}: larger than {} bytes", path.string(), max_bytes));
  return fail(fmt::format("{}: {}", path.string(), platform::regular_file_error_text(bytes.error())));
}

Result<void> write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  auto temporary = create_temporary_beside(path);
  if (!temporary) return std::unexpected(std::move(temporary.error()));
  auto& [fd, name] = *temporary;

  int error_number = 0;
  struct stat existing;
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::fchmod(fd.get(), existing.st_mode & 07777) != 0)
    error_number = errno;
  if (error_number == 0) error_number = platform::write_all(fd.get(), bytes);
  if (error_number == 0 && ::fsync(fd.get()) != 0) error_number = errno;
  // close() can report a deferred write error; it counts as a failed write.
  if (fd.reset() != 0 && error_number == 0) error_number = errno;
  if (error_number == 0 && ::rename(name.c_str(), path.c_str()) != 0) error_number = errno;
  if (error_number != 0) {
    ::unlink(name.c_str());
    return fail_path(path, error_number);
  }
  sync_parent_folder(path);
  return {};
}

Result<std::filesystem::path> final_link_target(const std::filesystem::path& path) {
  // As many links as the system itself follows in one name before it gives up.
  constexpr int kMaxLinks = 40;
  std::filesystem::path name = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info;
    if (::lstat(name.c_str(), &info) != 0) {
      if (errno == ENOENT) return name;
      return fail_path(path, errno);
    }
    if (!S_ISLNK(info.st_mode)) return name;
    std::error_code error;
    std::filesystem::path target = std::filesystem::read_symlink(name, error);
    if (error) return fail_path(path, error.value());
    name = target.is_absolute() ? target : name.parent_path() / target;
  }
  return fail_path(path, ELOOP);
}

bool is_read_only_file(const std::filesystem::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return false;
  // The permission bits are asked first: a process with every right (root) can write anything.
  return (info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

}  // namespace tolvaran
