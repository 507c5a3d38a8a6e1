/*
 * Detects changes to a file by polling a checksum of its text, and tells subscribers through a
 * shared router. Registering a callback also tries to move a shared state from not started to
 * running, and the caller that succeeds launches the polling thread. That thread is detached and
 * never joined: the destructor only stores the stopped state, which the loop reads before each
 * pass.
 */
#include "engine/storage/file_watcher.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "base/platform/os_files.h"
#include "base/text/unicode.h"
#include "engine/storage/crc32.h"
#include "engine/storage/directory.h"

namespace orvalin {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(500);

void poll_meta_file(std::shared_ptr<const Path> meta_path, std::shared_ptr<WatchEventRouter> router,
                    std::shared_ptr<std::atomic<std::uint32_t>> state) {
  tolvaran::os::name_current_thread("thread-orvalin-meta-file-watcher");
  // Empty at first, so the first readable text counts as a change and is broadcast.
  std::optional<std::uint32_t> remembered;
  while (state->load() == 1) {
    // A missing, unreadable, oversized or non-UTF-8 file is skipped and leaves the remembered
    // checksum.
    if (auto text = tolvaran::os::read_entire_file(*meta_path, kMaxAtomicReadBytes)) {
      const auto checksum = meta_file_checksum(*text);
      if (checksum && checksum != remembered) {
        // Stored before the callbacks run. A change made while they run is found by the next pass,
        // which reads the file afresh.
        remembered = checksum;
        (void)router->broadcast_watch_event().wait();  // a failed callback ends only its pass
      }
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace

// The CRC carries over from line to line, so "a\r\nb" and "a\nb" both hash as "ab" and a change of
// line endings alone triggers nothing.
std::optional<std::uint32_t> meta_file_checksum(std::span<const std::uint8_t> text) {
  if (!tolvaran::is_valid_utf8({reinterpret_cast<const char*>(text.data()), text.size()})) return std::nullopt;
  std::uint32_t crc = 0;
  while (!text.empty()) {
    const auto* newline = static_cast<const std::uint8_t*>(std::memchr(text.data(), '\n', text.size()));
    if (newline == nullptr) return crc32_update(crc, text);  // a last line keeps all its characters
    std::size_t line_length = static_cast<std::size_t>(newline - text.data());
    // Taken before the carriage return is dropped from line_length, so the step still skips both
    // ending characters.
    const std::size_t consumed = line_length + 1;
    if (line_length > 0 && text[line_length - 1] == '\r') --line_length;
    crc = crc32_update(crc, text.first(line_length));
    text = text.subspan(consumed);
  }
  return crc;
}

MetaFileWatcher::MetaFileWatcher(Path meta_path)
    : meta_path_(std::make_shared<const Path>(std::move(meta_path))),
      router_(std::make_shared<WatchEventRouter>()),
      state_(std::make_shared<std::atomic<std::uint32_t>>(kNotStarted)) {}

MetaFileWatcher::~MetaFileWatcher() { state_->store(kStopped); }

EngineResult<WatchHandle> MetaFileWatcher::watch_meta_file(WatchCallback callback) {
  WatchHandle handle = router_->subscribe_watch_callback(std::move(callback));
  std::uint32_t expected = kNotStarted;
  // Running must be set before the thread starts, or its loop could end at once. A caller that
  // finds any other state just keeps its subscription.
  if (!state_->compare_exchange_strong(expected, kRunning)) return handle;
  try {
    std::thread(poll_meta_file, meta_path_, router_, state_).detach();
  } catch (const std::system_error&) {
    state_->store(kNotStarted);
    return engine_failure(SystemError{"Failed to spawn meta file watcher thread"});
  }
  return handle;
}

}  // namespace orvalin
