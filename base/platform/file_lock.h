#pragma once
// An advisory lock on a file of its own, held until the lock is dropped. It keeps processes
// (and threads of one process, each with its own lock object) from changing a shared file at
// the same time.
#include <filesystem>

#include "base/error.h"

namespace tolvaran {

class FileLock {
 public:
  // Opens or creates `lock_path` and waits until this caller holds it alone.
  // Errors: "{lock_path} could not be locked: {system text}".
  static Result<FileLock> acquire(const std::filesystem::path& lock_path);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace tolvaran
