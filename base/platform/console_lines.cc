#include "base/platform/console_lines.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "base/platform/console.h"
#include "base/platform/os_files.h"
#include "base/platform/write_all.h"

namespace tolvaran {

// What the writer and its thread share; the thread holds it for as long as it runs.
class ConsoleQueue {
 public:
  ConsoleQueue(ConsoleSink sink, ConsoleQueueLimits limits) : sink_(std::move(sink)), limits_(limits) {}

  bool print(ConsoleStream stream, std::string text) {
    {
      std::lock_guard guard(lock_);
      if (writing_) {
        const bool fits = queue_.size() < limits_.lines && text.size() <= limits_.bytes - queued_bytes_;
        if (fits) {
          queued_bytes_ += text.size();
          queue_.push_back({stream, std::move(text), std::exchange(dropped_, 0)});
          ++queued_;
        } else {
          ++dropped_;
        }
        wake_.notify_one();
        return fits;
      }
      // No writer thread runs (none could be started, or it has ended), and the sink may wait
      // on a console that nobody reads: the text is dropped and counted.
      ++dropped_;
      return false;
    }
  }

  bool drain(std::chrono::milliseconds limit) {
    std::unique_lock lock(lock_);
    const std::uint64_t target = queued_;
    return written_.wait_for(lock, limit, [&] { return written_count_ >= target || !writing_; });
  }

  // The writer thread: takes everything queued at once and writes it outside the lock.
  void write_until_stopped() {
    os::name_current_thread("console-lines");
    std::unique_lock lock(lock_);
    for (;;) {
      wake_.wait(lock, [&] { return !queue_.empty() || dropped_ > 0 || stopping_; });
      if (queue_.empty() && dropped_ == 0) break;
      std::deque<Entry> batch;
      batch.swap(queue_);
      queued_bytes_ = 0;
      // Text is dropped only while the queue is full, so these came after the whole batch.
      const std::uint64_t dropped_after = std::exchange(dropped_, 0);
      lock.unlock();
      // Text the console refused is lost as dropped text is, and said as dropped before the
      // next text or at the end; a refused count is not counted again.
      std::uint64_t refused = 0;
      for (const Entry& entry : batch) {
        if (entry.dropped_before > 0) (void)sink_(ConsoleStream::output, dropped_lines_text(entry.dropped_before));
        if (!sink_(entry.stream, entry.text)) ++refused;
      }
      if (dropped_after > 0) (void)sink_(ConsoleStream::output, dropped_lines_text(dropped_after));
      lock.lock();
      dropped_ += refused;
      written_count_ += batch.size();
      written_.notify_all();
    }
    writing_ = false;
    written_.notify_all();
  }

  void start_writing() {
    std::lock_guard guard(lock_);
    writing_ = true;
  }
  void stop_writing() {
    std::lock_guard guard(lock_);
    writing_ = false;
  }

  // Asks the thread to end once the queue is empty; whether it ended within the wait.
  bool stop(std::chrono::milliseconds wait_limit) {
    std::unique_lock lock(lock_);
    stopping_ = true;
    wake_.notify_one();
    return written_.wait_for(lock, wait_limit, [&] { return !writing_; });
  }

  std::chrono::milliseconds shutdown_wait() const { return limits_.shutdown_wait; }

 private:
  struct Entry {
    ConsoleStream stream;
    std::string text;
    std::uint64_t dropped_before;  // text dropped just before this one
  };

  const ConsoleSink sink_;
  const ConsoleQueueLimits limits_;
  std::mutex lock_;
  std::condition_variable wake_;     // the thread: text queued, or the end
  std::condition_variable written_;  // drain and stop: text written, or the thread ended
  std::deque<Entry> queue_;
  std::size_t queued_bytes_ = 0;
  std::uint64_t dropped_ = 0;  // since the last text queued
  std::uint64_t queued_ = 0, written_count_ = 0;
  bool writing_ = false;  // a thread drains the queue
  bool stopping_ = false;
};

namespace {

// The process's writer's queue, when one lives. Never destroyed, so that threads still printing
// while the process exits find it.
std::mutex process_queue_lock;
std::shared_ptr<ConsoleQueue>& process_queue() {
  static auto* queue = new std::shared_ptr<ConsoleQueue>();
  return *queue;
}

std::shared_ptr<ConsoleQueue> current_process_queue() {
  std::lock_guard guard(process_queue_lock);
  return process_queue();
}

std::atomic<std::uint64_t> dropped_without_writer{0};

}  // namespace

bool write_to_standard_stream(ConsoleStream stream, std::string_view text) {
  const int fd = stream == ConsoleStream::output ? STDOUT_FILENO : STDERR_FILENO;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // A console that fails (its reader gone, a full disk) loses the text; SIGPIPE is ignored, so
  // a reader that went away shows here as EPIPE.
  return platform::write_all(fd, std::span(bytes, text.size())) == 0;
}

std::string dropped_lines_text(std::uint64_t dropped) {
  return dropped == 1 ? std::string("  1 log line was dropped\n")
                      : fmt::format("  {} log lines were dropped\n", dropped);
}

ConsoleLineWriter::ConsoleLineWriter(ConsoleSink sink, ConsoleQueueLimits limits)
    : queue_(std::make_shared<ConsoleQueue>(std::move(sink), limits)) {
  queue_->start_writing();
  try {
    thread_ = std::thread([queue = queue_] { queue->write_until_stopped(); });
  } catch (const std::system_error&) {
    queue_->stop_writing();  // print then writes at once
  }
}

ConsoleLineWriter::~ConsoleLineWriter() {
  if (!thread_.joinable()) return;
  if (queue_->stop(queue_->shutdown_wait())) {
    thread_.join();
  } else {
    thread_.detach();  // stuck in a write that nobody takes; it keeps the queue alive
  }
}

bool ConsoleLineWriter::print(ConsoleStream stream, std::string text) { return queue_->print(stream, std::move(text)); }

bool ConsoleLineWriter::drain(std::chrono::milliseconds limit) { return queue_->drain(limit); }

ProcessConsoleWriter::ProcessConsoleWriter(ConsoleSink sink, ConsoleQueueLimits limits)
    : writer_(std::move(sink), limits) {
  std::lock_guard guard(process_queue_lock);
  if (process_queue()) return;
  process_queue() = writer_.queue_;
  installed_ = true;
}

ProcessConsoleWriter::~ProcessConsoleWriter() {
  if (!installed_) return;
  std::lock_guard guard(process_queue_lock);
  process_queue().reset();
}

void print_console_text(ConsoleStream stream, std::string text) {
  if (const std::shared_ptr<ConsoleQueue> queue = current_process_queue()) {
    queue->print(stream, std::move(text));
    return;
  }
  // No writer: what the console takes at once, never waiting on it.
  const int fd = stream == ConsoleStream::output ? STDOUT_FILENO : STDERR_FILENO;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (!platform::write_without_waiting(fd, std::span(bytes, text.size()))) ++dropped_without_writer;
}

std::uint64_t console_text_dropped_without_writer() { return dropped_without_writer.load(); }

bool drain_console_text(std::chrono::milliseconds limit) {
  const std::shared_ptr<ConsoleQueue> queue = current_process_queue();
  return !queue || queue->drain(limit);
}

}  // namespace tolvaran
