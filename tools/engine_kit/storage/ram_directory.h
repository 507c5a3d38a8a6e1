#pragma once
// An in-memory Directory for tests: files live in a map shared by all clones, and the
// directory counts its whole-file writes and syncs so tests can see what an operation wrote.
// Locks are never waited for: a lock that is held is busy, blocking or not.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/storage/directory.h"

namespace orvalin::kit {

class RamDirectory final : public Directory {
 public:
  RamDirectory();

  // Test set-up and inspection.
  void put(const std::string& name, std::vector<std::uint8_t> bytes) const;
  void put_text(const std::string& name, std::string_view text) const;
  std::optional<std::vector<std::uint8_t>> contents(const std::string& name) const;
  int atomic_write_count() const;
  int sync_count() const;
  // Makes every later atomic_write fail, as a full disk would.
  void fail_writes(bool fail) const;

  std::unique_ptr<Directory> box_clone() const override;
  std::string fmt() const override;
  OpenReadResult<SharedFileHandle> get_file_handle(const Path& path) const override;
  std::expected<void, DeleteError> delete_file(const Path& path) const override;
  OpenReadResult<bool> exists(const Path& path) const override;
  std::expected<WriteHandle, OpenWriteError> open_write(const Path& path) const override;
  OpenReadResult<std::vector<std::uint8_t>> atomic_read(const Path& path) const override;
  IoResult<void> atomic_write(const Path& path, std::span<const std::uint8_t> bytes) const override;
  IoResult<void> sync_directory() const override;
  std::expected<LockGuard, LockError> acquire_lock(const LockSpec& lock) const override;
  EngineResult<WatchHandle> watch(WatchCallback callback) const override;

 private:
  struct State;
  explicit RamDirectory(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace orvalin::kit
