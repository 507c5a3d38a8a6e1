#pragma once
// File operations that report the system's error number, for callers that tell "not found"
// and "already exists" apart from other failures and keep the number in their own errors.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/platform/mapped_file.h"

namespace tolvaran::os {

// A failure is the system's error number (errno).
template <class T>
using OsResult = std::expected<T, int>;

bool is_not_found(int error_number);  // ENOENT or ENOTDIR: the entry or a parent is missing

struct EntryStatus {
  bool is_directory = false;
  std::uint64_t size = 0;
};
// The entry's status, links followed.
OsResult<EntryStatus> entry_status(const std::filesystem::path& path);

// The absolute path with every link, "." and ".." resolved.
OsResult<std::filesystem::path> canonical_path(const std::filesystem::path& path);

// Whether a file, folder or anything else of that name exists (a dangling link does not).
OsResult<bool> entry_exists(const std::filesystem::path& path);

// The whole file, read to its end; opened as map_file_read_only opens it, with its errors, and
// EFBIG when it holds more than `max_bytes`.
OsResult<std::vector<std::uint8_t>> read_entire_file(const std::filesystem::path& path,
                                                     std::uint64_t max_bytes = UINT64_MAX);

OsResult<void> remove_file(const std::filesystem::path& path);

// Maps the whole file read-only, or gives nullptr for an empty file (which nothing can map). The
// mapping stays valid after the file is removed. Only a regular file is opened, and opening
// never waits: a folder fails with EISDIR, a pipe or device with ENODEV; a size beyond what
// the address space can hold fails with EOVERFLOW.
OsResult<std::shared_ptr<const MappedFile>> map_file_read_only(const std::filesystem::path& path);

// A file this process has just created for writing; closed when dropped.
class CreatedFile {
 public:
  // Creates the file, failing with EEXIST when anything of that name exists.
  static OsResult<CreatedFile> create_new(const std::filesystem::path& path);

  // Writes some of the bytes; gives how many (0 only for an empty input).
  OsResult<std::size_t> write(std::span<const std::uint8_t> bytes);
  // Makes the data durable on disk.
  OsResult<void> sync_data();

  CreatedFile(CreatedFile&& other) noexcept;
  CreatedFile& operator=(CreatedFile&& other) noexcept;
  CreatedFile(const CreatedFile&) = delete;
  CreatedFile& operator=(const CreatedFile&) = delete;
  ~CreatedFile();

 private:
  explicit CreatedFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Writes the bytes to a new temporary file ".tmp" + 6 random letters and digits in the same
// folder, flushes it to disk and renames it over `path`. Whatever fails, no temporary file is
// left behind. The failure names the step's path: the temporary file, or the folder when no
// temporary file could be made.
struct ReplaceFailure {
  int error_number;
  std::filesystem::path path;
};
std::expected<void, ReplaceFailure> replace_file_contents(const std::filesystem::path& path,
                                                          std::span<const std::uint8_t> bytes);

// An exclusive lock on a whole lock file, created when missing and never changed. Closing
// the file (dropping the lock) releases it. Two locks of one file exclude each other even
// within one process.
class HeldFileLock {
 public:
  HeldFileLock(HeldFileLock&& other) noexcept;
  HeldFileLock& operator=(HeldFileLock&& other) noexcept;
  HeldFileLock(const HeldFileLock&) = delete;
  HeldFileLock& operator=(const HeldFileLock&) = delete;
  ~HeldFileLock();

 private:
  friend struct LockFileCall;
  explicit HeldFileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

struct LockRefusal {
  bool busy = false;     // a non-blocking lock that someone else holds
  int error_number = 0;  // otherwise, the system's error
};
// With `blocking`, waits until the lock is free; without, a held lock fails at once as busy.
std::expected<HeldFileLock, LockRefusal> lock_file_exclusively(const std::filesystem::path& path, bool blocking);

// Names the calling thread for debuggers and `top` (at most 15 characters are kept).
void name_current_thread(std::string_view name);

}  // namespace tolvaran::os
