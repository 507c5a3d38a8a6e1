/*
 * Wraps the system's file calls so that a failure comes back as its errno value instead of a
 * message. Reading and mapping can also fail with kNotRegularFile, which os_error_number turns
 * into an errno value before it leaves here. A newly opened descriptor sits in a UniqueFd, which
 * closes it on an early return, and is released into a CreatedFile or HeldFileLock once the
 * operation has succeeded. Those two use -1 for a moved-from object, so a descriptor has one owner
 * at a time.
 */
#include "base/platform/os_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "base/platform/regular_file.h"
#include "base/platform/unique_fd.h"
#include "base/platform/write_all.h"

namespace tolvaran::os {
namespace {

std::unexpected<int> last_error() { return std::unexpected(errno); }

// Adds close-on-exec to the flags, so a program started later does not inherit the descriptor, and
// starts over when a signal interrupts the open. `mode` matters only with O_CREAT.
OsResult<platform::UniqueFd> open_retrying(const std::filesystem::path& path, int flags, mode_t mode = 0) {
  for (;;) {
    platform::UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC, mode));
    if (fd.valid()) return fd;
    if (errno != EINTR) return last_error();
  }
}

// The error number of a name that the regular-file opener refused: a folder keeps the number
// that opening it as a file gives, anything else (a pipe, a device) the one mmap gives a file
// it cannot map.
int os_error_number(int error_number, const std::filesystem::path& path) {
  if (error_number != platform::kNotRegularFile) return error_number;
  struct stat info;
  // The name is looked up a second time, so the answer describes what is there now; when the stat
  // fails, for instance because the entry has since gone, the result is ENODEV.
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return EISDIR;
  return ENODEV;
}

}  // namespace

bool is_not_found(int error_number) { return error_number == ENOENT || error_number == ENOTDIR; }

OsResult<EntryStatus> entry_status(const std::filesystem::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return last_error();
  return EntryStatus{S_ISDIR(info.st_mode), static_cast<std::uint64_t>(info.st_size)};
}

OsResult<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
  // With a null buffer realpath allocates the text itself, so it is copied into the result and
  // then freed.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return last_error();
  std::filesystem::path result(resolved);
  ::free(resolved);
  return result;
}

OsResult<bool> entry_exists(const std::filesystem::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) return true;
  // For `a/b`, a missing `a` gives ENOENT and an `a` that is a plain file gives ENOTDIR: both
  // answer the question with no. Another error, such as EACCES, leaves it open and is passed on.
  if (is_not_found(errno)) return false;
  return last_error();
}

OsResult<std::vector<std::uint8_t>> read_entire_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
  auto bytes = platform::read_regular_file(path, max_bytes);
  if (!bytes) return std::unexpected(os_error_number(bytes.error(), path));
  return std::move(*bytes);
}

OsResult<void> remove_file(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) return last_error();
  return {};
}

OsResult<std::shared_ptr<const MappedFile>> map_file_read_only(const std::filesystem::path& path) {
  auto mapped = MappedFile::map(path);
  if (!mapped) return std::unexpected(os_error_number(mapped.error().error_number, path));
  // Success can therefore carry a null pointer, which a caller must test for before reading the
  // bytes.
  if ((*mapped)->size() == 0) return std::shared_ptr<const MappedFile>();
  return std::move(*mapped);
}

OsResult<CreatedFile> CreatedFile::create_new(const std::filesystem::path& path) {
  auto fd = open_retrying(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (!fd) return std::unexpected(fd.error());
  return CreatedFile(fd->release());
}

OsResult<std::size_t> CreatedFile::write(std::span<const std::uint8_t> bytes) {
  for (;;) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    // A short count is a success too: the caller has to call again with the rest. EINTR means that
    // nothing was written, so repeating the same bytes stores none twice.
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return last_error();
  }
}

OsResult<void> CreatedFile::sync_data() {
  // Flushes the contents and what is needed to read them back, such as the size, but not the
  // timestamps.
  if (::fdatasync(fd_) != 0) return last_error();
  return {};
}

CreatedFile::CreatedFile(CreatedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

CreatedFile& CreatedFile::operator=(CreatedFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

CreatedFile::~CreatedFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, ReplaceFailure> replace_file_contents(const std::filesystem::path& path,
                                                          std::span<const std::uint8_t> bytes) {
  std::filesystem::path folder = path.parent_path();
  // A bare name such as `a.txt` has an empty parent path; "." gives a failure a folder to name.
  // The temporary file has to be in the target's own folder because rename cannot cross file
  // systems.
  if (folder.empty()) folder = ".";
  // mkstemp draws the six characters and creates the file new (O_EXCL), retrying on its own.
  std::string name = (folder / ".tmpXXXXXX").string();
  const int raw_fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (raw_fd < 0) return std::unexpected(ReplaceFailure{errno, folder});
  platform::UniqueFd fd(raw_fd);
  // Taken only now, since mkostemp has just written the chosen characters over the X's in `name`.
  const std::filesystem::path temporary(name);

  // error_number keeps the first failure, and later steps run only while it is 0, except the
  // close, which happens either way. Flushing before the rename keeps `path` from naming contents
  // that are not on disk yet.
  int error_number = platform::write_all(fd.get(), bytes);
  if (error_number == 0 && ::fdatasync(fd.get()) != 0) error_number = errno;
  if (fd.reset() != 0 && error_number == 0) error_number = errno;
  // The rename swaps the file in one step: whoever opens `path` gets the old contents or the new,
  // not a mixture.
  if (error_number == 0 && ::rename(name.c_str(), path.c_str()) != 0) error_number = errno;
  if (error_number != 0) {
    ::unlink(name.c_str());
    return std::unexpected(ReplaceFailure{error_number, temporary});
  }
  return {};
}

// Builds a HeldFileLock from a descriptor that holds the lock.
struct LockFileCall {
  // The lock's constructor is private, so lock_file_exclusively reaches it through this friend.
  static HeldFileLock make(int fd) { return HeldFileLock(fd); }
};

HeldFileLock::HeldFileLock(HeldFileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HeldFileLock& HeldFileLock::operator=(HeldFileLock&& other) noexcept {
  if (this != &other) {
    // Gives up the lock held so far before taking over the other one.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

HeldFileLock::~HeldFileLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<HeldFileLock, LockRefusal> lock_file_exclusively(const std::filesystem::path& path, bool blocking) {
  // Write access is asked for although nothing is written: a lock on a read-only medium is
  // refused rather than silently granted.
  auto fd = open_retrying(path, O_RDWR | O_CREAT, 0666);
  if (!fd) return std::unexpected(LockRefusal{false, fd.error()});
  // flock() locks belong to the open file description, so two opens in one process exclude
  // each other as well.
  for (;;) {
    // The descriptor moves into the lock object; if `fd` still owned it, returning would close it
    // and release the lock.
    if (::flock(fd->get(), blocking ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) return LockFileCall::make(fd->release());
    if (errno == EINTR) continue;
    if (!blocking) return std::unexpected(LockRefusal{true, errno});
    return std::unexpected(LockRefusal{false, errno});
  }
}

void name_current_thread(std::string_view name) {
  // Linux refuses a name longer than 15 bytes plus the ending zero, so it is cut:
  // `background-indexer` becomes `background-inde`. copy() adds no terminator; the zeroed buffer
  // supplies it.
  char buffer[16] = {};
  name.copy(buffer, std::min<std::size_t>(name.size(), sizeof buffer - 1));
  ::pthread_setname_np(::pthread_self(), buffer);
}

}  // namespace tolvaran::os
