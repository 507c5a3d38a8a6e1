/*
 * Keeps files as shared pointers to immutable byte vectors in one State that is guarded by a mutex
 * and shared by clones, write sinks and held locks. Replacing a file swaps the pointer in the map,
 * so handles opened earlier go on reading the version they were given. Streamed writes gather in a
 * sink and reach the map on finish, while atomic_write stores its bytes at once. A lock is a name
 * in a set, taken out again when its guard is destroyed.
 */
#include "tools/engine_kit/storage/ram_directory.h"

#include <set>

namespace orvalin::kit {

// The mutex guards all the other fields; methods and callbacks take it before they touch them.
struct RamDirectory::State {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> files;
  std::set<std::string> locks;
  int atomic_writes = 0;
  int syncs = 0;
  bool fail_writes = false;
};

namespace {

// The bytes of one file version; readers keep it alive after the file is replaced.
class RamFileOwner final : public BytesOwner {
 public:
  explicit RamFileOwner(std::shared_ptr<const std::vector<std::uint8_t>> bytes) : bytes_(std::move(bytes)) {}
  std::span<const std::uint8_t> bytes() const override { return *bytes_; }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

// Collects the written bytes and stores them as the file on finish.
class RamFileSink final : public ByteSink {
 public:
  RamFileSink(std::shared_ptr<void> state, std::function<void(std::vector<std::uint8_t>)> store)
      : keep_(std::move(state)), store_(std::move(store)) {}
  IoResult<std::size_t> write(ByteRun bytes) override {
    // The bytes stay private to the sink, so readers of the file see none of them before finish.
    written_.insert(written_.end(), bytes.begin(), bytes.end());
    return bytes.size();
  }
  IoResult<void> flush() override { return {}; }
  IoResult<void> finish() override {
    store_(std::move(written_));
    return {};
  }

 private:
  std::shared_ptr<void> keep_;
  std::function<void(std::vector<std::uint8_t>)> store_;
  std::vector<std::uint8_t> written_;
};

class RamLock final : public LockGuard::Held {
 public:
  RamLock(std::function<void()> release) : release_(std::move(release)) {}
  ~RamLock() override { release_(); }

 private:
  std::function<void()> release_;
};

}  // namespace

RamDirectory::RamDirectory() : state_(std::make_shared<State>()) {}

void RamDirectory::put(const std::string& name, std::vector<std::uint8_t> bytes) const {
  std::lock_guard lock(state_->mutex);
  // A new vector is made instead of changing the old one, which open handles may still be reading.
  state_->files[name] = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

void RamDirectory::put_text(const std::string& name, std::string_view text) const {
  put(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::optional<std::vector<std::uint8_t>> RamDirectory::contents(const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->files.find(name);
  if (found == state_->files.end()) return std::nullopt;
  // The copy is made while the mutex is still held, so later changes don't reach the caller's
  // bytes.
  return *found->second;
}

int RamDirectory::atomic_write_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->atomic_writes;
}

int RamDirectory::sync_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->syncs;
}

void RamDirectory::fail_writes(bool fail) const {
  std::lock_guard lock(state_->mutex);
  state_->fail_writes = fail;
}

std::unique_ptr<Directory> RamDirectory::box_clone() const {
  // The constructor that takes a state is private, which rules out std::make_unique here.
  return std::unique_ptr<Directory>(new RamDirectory(state_));
}

std::string RamDirectory::fmt() const { return "RamDirectory"; }

OpenReadResult<SharedFileHandle> RamDirectory::get_file_handle(const Path& path) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->files.find(path.native());
  if (found == state_->files.end()) return std::unexpected(OpenReadError::file_does_not_exist(path));
  return std::make_shared<const OwnedBytes>(std::make_shared<const RamFileOwner>(found->second));
}

std::expected<void, DeleteError> RamDirectory::delete_file(const Path& path) const {
  std::lock_guard lock(state_->mutex);
  // Erasing drops just the map's pointer; a handle opened before still owns the bytes.
  if (state_->files.erase(path.native()) == 0) return std::unexpected(DeleteError{DeleteError::FileDoesNotExist{path}});
  return {};
}

OpenReadResult<bool> RamDirectory::exists(const Path& path) const {
  std::lock_guard lock(state_->mutex);
  return state_->files.contains(path.native());
}

std::expected<WriteHandle, OpenWriteError> RamDirectory::open_write(const Path& path) const {
  std::lock_guard lock(state_->mutex);
  const std::string name = path.native();
  // The check and the insertion share one locked section, so two writers can't both create the
  // same name.
  if (state_->files.contains(name)) return std::unexpected(OpenWriteError{OpenWriteError::FileAlreadyExists{path}});
  // An empty file holds the name from now on: exists reports true and reads give zero bytes until
  // the sink finishes.
  state_->files[name] = std::make_shared<const std::vector<std::uint8_t>>();
  // The callback owns a reference to the state, so a sink can finish after this directory object
  // is gone. Finishing also puts the file back if it was deleted meanwhile.
  auto state = state_;
  return WriteHandle(std::make_unique<RamFileSink>(state, [state, name](std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(state->mutex);
    state->files[name] = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  }));
}

OpenReadResult<std::vector<std::uint8_t>> RamDirectory::atomic_read(const Path& path) const {
  // contents takes the mutex itself; locking here as well would deadlock, since std::mutex is not
  // recursive.
  auto found = contents(path.native());
  if (!found) return std::unexpected(OpenReadError::file_does_not_exist(path));
  return std::move(*found);
}

IoResult<void> RamDirectory::atomic_write(const Path& path, std::span<const std::uint8_t> bytes) const {
  std::lock_guard lock(state_->mutex);
  // Tested before the counter and the map change, so a failed write leaves the old file and the
  // count as they were. open_write does not look at this flag.
  if (state_->fail_writes) return io_failure(IoError::from_kind(IoErrorKind::Other));
  ++state_->atomic_writes;
  state_->files[path.native()] = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  return {};
}

IoResult<void> RamDirectory::sync_directory() const {
  std::lock_guard lock(state_->mutex);
  ++state_->syncs;
  return {};
}

std::expected<LockGuard, LockError> RamDirectory::acquire_lock(const LockSpec& wanted) const {
  std::lock_guard lock(state_->mutex);
  const std::string name = wanted.path.native();
  // insert reports false when the name is already in the set, which means the lock is held through
  // this directory or a clone.
  if (!state_->locks.insert(name).second) return std::unexpected(LockError{LockError::LockBusy{}});
  auto state = state_;
  // Runs from the guard's destructor and takes the mutex, so a guard must not be destroyed by code
  // that already holds it.
  return LockGuard(std::make_unique<RamLock>([state, name] {
    std::lock_guard lock(state->mutex);
    state->locks.erase(name);
  }));
}

// The callback is dropped and a default handle returned, so file changes are not reported.
EngineResult<WatchHandle> RamDirectory::watch(WatchCallback) const { return WatchHandle(); }

}  // namespace orvalin::kit
