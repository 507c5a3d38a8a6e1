#pragma once
// Directory: the engine's view of an index as a flat folder of named files. Every reader opens
// files, reads the small whole files (meta.json, .managed.json) and takes the index's META
// lock through it. Implementations are safe to use from several threads at once; clones made
// with box_clone share their state.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/storage/byte_sink.h"
#include "engine/storage/engine_error.h"
#include "engine/storage/file_slice.h"
#include "engine/storage/watch_event_router.h"

namespace orvalin {

struct LockSpec {
  Path path;             // the lock file, relative to the directory
  bool blocking = true;  // wait for a held lock, or fail at once with LockBusy
};

// The name callers of acquire_lock use for a lock's description.
using Lock = LockSpec;

// Holds a lock until it is dropped. A guard made with no held object holds nothing.
class LockGuard {
 public:
  class Held {
   public:
    virtual ~Held() = default;
  };

  LockGuard() = default;
  explicit LockGuard(std::unique_ptr<Held> held) : held_(std::move(held)) {}

  bool holds_lock() const { return held_ != nullptr; }

 private:
  std::unique_ptr<Held> held_;
};

// atomic_read is for the small files that describe an index (meta.json, .managed.json), which
// stay far below this even for thousands of segments; a larger one is damage, not read whole.
inline constexpr std::size_t kMaxAtomicReadBytes = 4u << 20;

template <class T>
using OpenReadResult = std::expected<T, OpenReadError>;

class Directory {
 public:
  virtual ~Directory() = default;

  virtual std::unique_ptr<Directory> box_clone() const = 0;
  virtual std::string fmt() const = 0;
  virtual OpenReadResult<SharedFileHandle> get_file_handle(const Path& path) const = 0;
  // By default the whole of get_file_handle's handle.
  virtual OpenReadResult<FileSlice> open_read(const Path& path) const;
  virtual std::expected<void, DeleteError> delete_file(const Path& path) const = 0;
  virtual OpenReadResult<bool> exists(const Path& path) const = 0;
  virtual std::expected<WriteHandle, OpenWriteError> open_write(const Path& path) const = 0;
  // The whole file, copied; a file longer than kMaxAtomicReadBytes fails with an I/O error.
  virtual OpenReadResult<std::vector<std::uint8_t>> atomic_read(const Path& path) const = 0;
  // Replaces the file's content as a whole.
  virtual IoResult<void> atomic_write(const Path& path, std::span<const std::uint8_t> bytes) const = 0;
  virtual IoResult<void> sync_directory() const = 0;
  virtual std::expected<LockGuard, LockError> acquire_lock(const LockSpec& lock) const = 0;
  // Calls the callback whenever the index's meta file changes, for as long as the handle lives.
  virtual EngineResult<WatchHandle> watch(WatchCallback callback) const = 0;
};

// The lock that index readers hold while they read meta.json and open segments: one record
// for the whole process, ".orvalin-meta.lock", blocking.
const LockSpec& make_meta_lock();

}  // namespace orvalin
