#pragma once
// ManagedDirectory wraps the directory an index lives in. It keeps the list of files the
// engine registered as its own (".managed.json"), and hands readers each file's body after
// checking its footer and format.
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_set>

#include "engine/storage/directory.h"

namespace orvalin {

inline constexpr std::string_view kManagedFileName = ".managed.json";

struct MetaInformation {
  std::unordered_set<std::string> managed_paths;
};

class ManagedDirectory final : public Directory {
 public:
  std::unique_ptr<Directory> box_clone() const override;
  std::string fmt() const override;
  // The body of the file (without its footer), as a handle.
  OpenReadResult<SharedFileHandle> get_file_handle(const Path& path) const override;
  // The body of the file after its footer was checked.
  OpenReadResult<FileSlice> open_read(const Path& path) const override;
  std::expected<void, DeleteError> delete_file(const Path& path) const override;
  OpenReadResult<bool> exists(const Path& path) const override;
  // Registers the file, then gives a writer that appends the footer when finished.
  std::expected<WriteHandle, OpenWriteError> open_write(const Path& path) const override;
  OpenReadResult<std::vector<std::uint8_t>> atomic_read(const Path& path) const override;
  IoResult<void> atomic_write(const Path& path, std::span<const std::uint8_t> bytes) const override;
  IoResult<void> sync_directory() const override;
  std::expected<LockGuard, LockError> acquire_lock(const LockSpec& lock) const override;
  EngineResult<WatchHandle> watch(WatchCallback callback) const override;

  // Adds the path to the managed set and rewrites ".managed.json" when it is new. Paths that
  // begin with "." (lock files, the list itself) are not managed.
  IoResult<void> register_managed_file(const Path& path) const;

  // The managed paths, for inspection.
  std::unordered_set<std::string> managed_paths() const;

 private:
  friend EngineResult<ManagedDirectory> open_managed_directory(std::unique_ptr<Directory> directory);

  struct SharedMeta {
    mutable std::shared_mutex lock;
    MetaInformation meta;
  };

  ManagedDirectory(std::unique_ptr<Directory> directory, std::shared_ptr<SharedMeta> meta)
      : directory_(std::move(directory)), meta_informations_(std::move(meta)) {}

  std::unique_ptr<Directory> directory_;
  std::shared_ptr<SharedMeta> meta_informations_;
};

// Wraps the directory, reading its ".managed.json" (missing: an empty set).
EngineResult<ManagedDirectory> open_managed_directory(std::unique_ptr<Directory> directory);

}  // namespace orvalin
