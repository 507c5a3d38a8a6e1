#pragma once
// MmapDirectory: the Directory over a folder on disk. Files are read through read-only memory
// mappings, one per file for as long as any reader holds bytes of it; whole-file writes go
// through a temporary file that is renamed over the target; locks are exclusive locks on lock
// files in the folder. File names are single path components: a name with a separator, "..",
// "." or nothing at all is refused before the file system is asked.
#include <memory>

#include "engine/storage/directory.h"

namespace orvalin {

class MmapDirectory final : public Directory {
 public:
  std::unique_ptr<Directory> box_clone() const override;
  std::string fmt() const override;
  OpenReadResult<SharedFileHandle> get_file_handle(const Path& name) const override;
  std::expected<void, DeleteError> delete_file(const Path& name) const override;
  OpenReadResult<bool> exists(const Path& name) const override;
  std::expected<WriteHandle, OpenWriteError> open_write(const Path& name) const override;
  OpenReadResult<std::vector<std::uint8_t>> atomic_read(const Path& name) const override;
  IoResult<void> atomic_write(const Path& name, std::span<const std::uint8_t> bytes) const override;
  IoResult<void> sync_directory() const override;
  std::expected<LockGuard, LockError> acquire_lock(const LockSpec& lock) const override;
  EngineResult<WatchHandle> watch(WatchCallback callback) const override;

  const Path& root_path() const;

  struct State;

 private:
  friend std::expected<MmapDirectory, OpenDirectoryError> open_mmap_directory(const Path& path);
  explicit MmapDirectory(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// Opens the folder at its canonical path; nothing in it is created or written.
std::expected<MmapDirectory, OpenDirectoryError> open_mmap_directory(const Path& path);

}  // namespace orvalin
