/*
 * Serves the files of one folder, reading them through shared memory maps and writing them through
 * plain sinks. Each operation that takes a name first checks that it is a single path component,
 * then joins it to the canonical root and turns system error numbers into the engine's error
 * types. Clones share one State, which holds the root, the map cache and the watcher on meta.json.
 * The cache has weak references only: the handles given to readers keep a mapping alive, and the
 * next request after the last one is gone maps the file anew.
 */
#include "engine/storage/mmap_directory.h"

#include <cerrno>
#include <mutex>
#include <unordered_map>

#include "base/platform/os_files.h"
#include "engine/storage/debug_text.h"
#include "engine/storage/file_watcher.h"

namespace orvalin {
namespace os = tolvaran::os;

// The mapping of one file, the owner of its bytes; unmapped with the last reference.
class MappedFileOwner final : public BytesOwner {
 public:
  explicit MappedFileOwner(std::shared_ptr<const tolvaran::MappedFile> mapping) : mapping_(std::move(mapping)) {}
  std::span<const std::uint8_t> bytes() const override { return mapping_->bytes(); }

 private:
  std::shared_ptr<const tolvaran::MappedFile> mapping_;
};

struct MmapDirectory::State {
  // The watcher's path is built from the member root, so root must stay declared before watcher;
  // members are initialized in declaration order.
  explicit State(Path root_path) : root(std::move(root_path)), watcher(root / "meta.json") {}

  Path root;
  // Full path to the mapping of that file while some reader holds it. Never keeps a mapping
  // alive; a dead entry is replaced when the file is asked for again.
  std::mutex cache_lock;
  std::unordered_map<std::string, std::weak_ptr<const MappedFileOwner>> cache;
  MetaFileWatcher watcher;
};

namespace {

// A file name must name an entry of the folder itself.
std::optional<IoError> invalid_name(const Path& name) {
  // "meta.json" and ".managed.json" pass, while "a/b" and ".." would lead out of the folder's own
  // entries. A leading slash is caught as well; joining an absolute path would discard the root. A
  // zero byte is refused because system calls end a path there.
  const std::string& text = name.native();
  if (text.empty() || text == "." || text == ".." || text.find('/') != std::string::npos ||
      text.find('\0') != std::string::npos) {
    return IoError::with_message(IoErrorKind::InvalidInput,
                                 "file name " + debug_quoted(text) + " is not a single path component");
  }
  return std::nullopt;
}

// An operating-system error with the path it concerns, for whole-file writes.
IoError os_error_at_path(int code, const Path& path) {
  // The kind carries over, but the number survives only inside the texts, so os_code() on the
  // result is 0.
  const IoError error = IoError::from_os(code);
  return IoError::custom(error.kind(), error.message() + " at path " + debug_quoted(path),
                         "PathError { path: " + debug_quoted(path) + ", err: " + error.debug() + " }");
}

// Writes straight to the new file; finishing makes its data durable.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(os::CreatedFile file) : file_(std::move(file)) {}
  IoResult<std::size_t> write(ByteRun bytes) override {
    auto written = file_.write(bytes);
    if (!written) return io_failure(IoError::from_os(written.error()));
    // Passes on the count the file reports, so callers must go by it and not assume that the whole
    // run was taken.
    return *written;
  }
  IoResult<void> flush() override { return {}; }
  IoResult<void> finish() override {
    if (auto synced = file_.sync_data(); !synced) return io_failure(IoError::from_os(synced.error()));
    return {};
  }

 private:
  os::CreatedFile file_;
};

// Ties the lock's lifetime to the guard: the system lock is a member, so it goes when the guard
// destroys this object.
class HeldLock final : public LockGuard::Held {
 public:
  HeldLock(os::HeldFileLock lock, Path path) : lock_(std::move(lock)), path_(std::move(path)) {}

 private:
  os::HeldFileLock lock_;
  Path path_;
};

}  // namespace

// Checks in three steps, so that a missing path, a path that can't be resolved and a path that is
// no directory give different errors. They all name the path as the caller wrote it, not the
// resolved one.
std::expected<MmapDirectory, OpenDirectoryError> open_mmap_directory(const Path& path) {
  if (!os::entry_status(path)) return std::unexpected(OpenDirectoryError{OpenDirectoryError::DoesNotExist{path}});
  auto root = os::canonical_path(path);
  if (!root) {
    return std::unexpected(
        OpenDirectoryError{OpenDirectoryError::IoError{share(IoError::from_os(root.error())), path}});
  }
  // The status is taken again on the resolved path, so the directory test applies to the very path
  // that becomes the root.
  const auto status = os::entry_status(*root);
  if (!status || !status->is_directory) {
    return std::unexpected(OpenDirectoryError{OpenDirectoryError::NotADirectory{path}});
  }
  return MmapDirectory(std::make_shared<MmapDirectory::State>(std::move(*root)));
}

const Path& MmapDirectory::root_path() const { return state_->root; }

// Clones must share the state: with a cache of its own, a clone could map a file that another
// clone already has mapped.
std::unique_ptr<Directory> MmapDirectory::box_clone() const {
  return std::unique_ptr<Directory>(new MmapDirectory(state_));
}

std::string MmapDirectory::fmt() const { return "MmapDirectory(" + debug_quoted(state_->root) + ")"; }

OpenReadResult<SharedFileHandle> MmapDirectory::get_file_handle(const Path& name) const {
  if (auto refused = invalid_name(name)) return std::unexpected(OpenReadError::io(std::move(*refused), name));
  const Path full_path = state_->root / name;
  // Held across opening and mapping, so a file in use is never mapped twice.
  std::lock_guard lock(state_->cache_lock);
  std::shared_ptr<const MappedFileOwner> mapping;
  if (const auto cached = state_->cache.find(full_path.native()); cached != state_->cache.end()) {
    // Taking a strong reference is the liveness test. It gives null once the last reader has let
    // go, and otherwise keeps the mapping from vanishing while the new handle is built.
    mapping = cached->second.lock();
    if (!mapping) state_->cache.erase(cached);
  }
  if (!mapping) {
    auto mapped = os::map_file_read_only(full_path);
    if (!mapped) {
      if (os::is_not_found(mapped.error())) return std::unexpected(OpenReadError::file_does_not_exist(full_path));
      // This number is reported as invalid data with a fixed text, ahead of the general
      // conversion, which would make it kind Other.
      if (mapped.error() == EOVERFLOW) {
        return std::unexpected(
            OpenReadError::io(IoError::invalid_data("memory map length overflows isize"), full_path));
      }
      return std::unexpected(OpenReadError::io(IoError::from_os(mapped.error()), full_path));
    }
    // An empty file has nothing to map and leaves no cache entry.
    if (*mapped == nullptr) return std::make_shared<const OwnedBytes>(OwnedBytes::empty());
    mapping = std::make_shared<const MappedFileOwner>(std::move(*mapped));
    // The map's value type is a weak pointer, so storing the mapping here adds no owner.
    state_->cache.insert_or_assign(full_path.native(), mapping);
  }
  // The handle owns a reference to the mapping, so its bytes stay valid after the lock is released
  // and the cache entry has died.
  return std::make_shared<const OwnedBytes>(std::make_shared<const SharedBytesOwnerRef>(std::move(mapping)));
}

std::expected<void, DeleteError> MmapDirectory::delete_file(const Path& name) const {
  if (auto refused = invalid_name(name)) {
    return std::unexpected(DeleteError{DeleteError::IoError{share(std::move(*refused)), name}});
  }
  // The cache is left alone. Readers that hold a mapping of the file keep their reference to it.
  auto removed = os::remove_file(state_->root / name);
  if (!removed) {
    if (os::is_not_found(removed.error())) return std::unexpected(DeleteError{DeleteError::FileDoesNotExist{name}});
    return std::unexpected(DeleteError{DeleteError::IoError{share(IoError::from_os(removed.error())), name}});
  }
  return {};
}

OpenReadResult<bool> MmapDirectory::exists(const Path& name) const {
  if (auto refused = invalid_name(name)) return std::unexpected(OpenReadError::io(std::move(*refused), name));
  auto found = os::entry_exists(state_->root / name);
  if (!found) return std::unexpected(OpenReadError::io(IoError::from_os(found.error()), name));
  // A missing file is a normal false here; only a failed lookup becomes an error.
  return *found;
}

std::expected<WriteHandle, OpenWriteError> MmapDirectory::open_write(const Path& name) const {
  if (auto refused = invalid_name(name)) {
    return std::unexpected(OpenWriteError{OpenWriteError::IoError{share(std::move(*refused)), name}});
  }
  auto file = os::CreatedFile::create_new(state_->root / name);
  if (!file) {
    // A name that is already taken gets its own error, so callers can tell it from a real I/O
    // failure.
    if (file.error() == EEXIST) return std::unexpected(OpenWriteError{OpenWriteError::FileAlreadyExists{name}});
    return std::unexpected(OpenWriteError{OpenWriteError::IoError{share(IoError::from_os(file.error())), name}});
  }
  return WriteHandle(std::make_unique<FileSink>(std::move(*file)));
}

OpenReadResult<std::vector<std::uint8_t>> MmapDirectory::atomic_read(const Path& name) const {
  if (auto refused = invalid_name(name)) return std::unexpected(OpenReadError::io(std::move(*refused), name));
  // The size limit is passed to the read itself, as the whole file is brought into memory rather
  // than mapped.
  auto bytes = os::read_entire_file(state_->root / name, kMaxAtomicReadBytes);
  if (!bytes) {
    if (os::is_not_found(bytes.error())) return std::unexpected(OpenReadError::file_does_not_exist(name));
    return std::unexpected(OpenReadError::io(IoError::from_os(bytes.error()), name));
  }
  return std::move(*bytes);
}

IoResult<void> MmapDirectory::atomic_write(const Path& name, std::span<const std::uint8_t> bytes) const {
  if (auto refused = invalid_name(name)) return io_failure(std::move(*refused));
  auto replaced = os::replace_file_contents(state_->root / name, bytes);
  // The failure brings its own path along with the number, and that path goes into the message
  // instead of the name passed in.
  if (!replaced) return io_failure(os_error_at_path(replaced.error().error_number, replaced.error().path));
  return {};
}

IoResult<void> MmapDirectory::sync_directory() const { return {}; }

std::expected<LockGuard, LockError> MmapDirectory::acquire_lock(const LockSpec& lock) const {
  if (auto refused = invalid_name(lock.path)) return std::unexpected(LockError{share(std::move(*refused))});
  auto held = os::lock_file_exclusively(state_->root / lock.path, lock.blocking);
  if (!held) {
    // A lock held elsewhere is reported as LockBusy, apart from system errors, so a caller that
    // chose not to block can recognize it and try again.
    if (held.error().busy) return std::unexpected(LockError{LockError::LockBusy{}});
    return std::unexpected(LockError{share(IoError::from_os(held.error().error_number))});
  }
  return LockGuard(std::make_unique<HeldLock>(std::move(*held), lock.path));
}

// The watcher lives in the shared state, so callbacks registered through different clones go to
// the same one.
EngineResult<WatchHandle> MmapDirectory::watch(WatchCallback callback) const {
  return state_->watcher.watch_meta_file(std::move(callback));
}

}  // namespace orvalin
