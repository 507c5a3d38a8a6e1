#pragma once
// The meta-file watcher of a folder directory: once the first callback is registered, a
// thread polls the folder's meta.json every 500 ms and, whenever the checksum of its text
// changes, runs every registered callback and waits for them. The thread holds its own
// references, so it may outlive the directory; it ends after the pass in progress once the
// watcher is dropped.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "engine/storage/engine_error.h"
#include "engine/storage/watch_event_router.h"

namespace orvalin {

class MetaFileWatcher {
 public:
  explicit MetaFileWatcher(Path meta_path);
  ~MetaFileWatcher();  // stops the thread at the end of its current pass

  MetaFileWatcher(const MetaFileWatcher&) = delete;
  MetaFileWatcher& operator=(const MetaFileWatcher&) = delete;

  // Registers the callback and starts the thread on the first call. Fails only when the
  // thread cannot be started (the callback then stays registered, and a later call tries again).
  EngineResult<WatchHandle> watch_meta_file(WatchCallback callback);

 private:
  enum State : std::uint32_t { kNotStarted = 0, kRunning = 1, kStopped = 2 };

  std::shared_ptr<const Path> meta_path_;
  std::shared_ptr<WatchEventRouter> router_;
  std::shared_ptr<std::atomic<std::uint32_t>> state_;
};

// The checksum the watcher compares: the CRC-32 of the text with every line feed, and a
// carriage return just before one, removed. Nothing for text that is not valid UTF-8.
std::optional<std::uint32_t> meta_file_checksum(std::span<const std::uint8_t> text);

}  // namespace orvalin
