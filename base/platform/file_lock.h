#pragma once
// An advisory lock on an existing file or folder, held until the lock is dropped. It keeps
// processes (and threads of one process, each with its own lock object) from changing a shared
// file at the same time. Nothing is created for it, so nothing is left behind.
#include <chrono>
#include <filesystem>
#include <optional>

#include "base/error.h"

namespace tolvaran {

class FileLock {
 public:
  // Opens `path` (a file or a folder, links followed) and waits until this caller holds it
  // alone, for at most `wait_limit`. Errors: "{path} could not be locked: {system text}", and
  // "{path} stayed locked by another writer for {n} ms" when the time ran out.
  static Result<FileLock> acquire(const std::filesystem::path& path, std::chrono::milliseconds wait_limit);
  // Takes the lock only if it is free now: nothing when another holder has it. Errors:
  // "{path} could not be locked: {system text}".
  static Result<std::optional<FileLock>> try_acquire(const std::filesystem::path& path);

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
