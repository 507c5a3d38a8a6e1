/*
 * Creates a file that must not exist yet and writes it through one owned descriptor, with -1
 * standing for closed or moved from. The order is create, write_all, then close, with discard
 * called instead when a step fails. Destruction and move assignment also close but drop the
 * result, so only an explicit close can report an error that shows up there.
 */
#include "base/platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <utility>

#include "base/platform/files.h"
#include "base/platform/write_all.h"

namespace tolvaran {

std::expected<NewFile, NewFileError> NewFile::create(const std::filesystem::path& path) {
  for (;;) {
    // O_EXCL also refuses a symbolic link of the name, dangling or not, without following it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return NewFile(fd, path);
    if (errno == EINTR) continue;
    return std::unexpected(NewFileError{.exists = errno == EEXIST, .message = system_error_text(errno)});
  }
}

Result<void> NewFile::write_all(std::string_view bytes) {
  if (fd_ < 0) return fail(system_error_text(EBADF));
  const int error_number =
      platform::write_all(fd_, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (error_number != 0) return fail(system_error_text(error_number));
  return {};
}

Result<void> NewFile::close() {
  // The member is cleared before the system call, so no later call can close a number the system
  // has since given to another file.
  const int fd = std::exchange(fd_, -1);
  // Closing twice, or after a move, succeeds and does nothing, which lets discard and the
  // destructor call this in any state.
  if (fd < 0) return {};
  // Linux releases the descriptor even when close fails, so it is never retried.
  if (::close(fd) != 0 && errno != EINTR) return fail(system_error_text(errno));
  return {};
}

void NewFile::discard() {
  (void)close();
  ::unlink(path_.c_str());
}

NewFile::NewFile(NewFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    (void)close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

NewFile::~NewFile() { (void)close(); }

}  // namespace tolvaran
