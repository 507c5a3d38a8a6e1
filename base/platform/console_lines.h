#pragma once
// Console lines from threads that must not wait on the console: request threads hand their
// lines to a bounded queue that one writer thread drains, so that a standard output nobody
// reads (a full pipe, a stopped terminal) costs lines, never answers.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace tolvaran {

class ConsoleQueue;

enum class ConsoleStream { output, error };

// Where the writer thread puts its text: by default whole writes to the process's standard
// output or standard error, straight to the descriptor, so that a write stuck on a full pipe
// holds no stream lock that other threads or the exit of the process need. Gives whether the
// text was written: text that a console refused (its reader has gone, EPIPE) is lost, counted
// with the dropped lines and never written again.
using ConsoleSink = std::function<bool(ConsoleStream, std::string_view)>;
bool write_to_standard_stream(ConsoleStream stream, std::string_view text);

struct ConsoleQueueLimits {
  std::size_t lines = 2048;
  std::size_t bytes = 1 << 20;
  // How long the writer's end waits for the queued lines to be written.
  std::chrono::milliseconds shutdown_wait{2000};
};

// "1 log line was dropped", "N log lines were dropped": the line that stands where the writer
// left lines out.
std::string dropped_lines_text(std::uint64_t dropped);

// A bounded queue of console text and the one thread that writes it, in the order given.
// Text that does not fit, and text that the sink refused, is dropped and counted; the count is
// written, as dropped_lines_text on standard output, where the lines were left out (that line
// itself is not counted when it is refused too).
class ConsoleLineWriter {
 public:
  explicit ConsoleLineWriter(ConsoleSink sink = write_to_standard_stream, ConsoleQueueLimits limits = {});
  ConsoleLineWriter(const ConsoleLineWriter&) = delete;
  ConsoleLineWriter& operator=(const ConsoleLineWriter&) = delete;
  // Writes what is queued, waiting at most limits.shutdown_wait; a writer thread still stuck
  // in the sink after that is left to finish on its own (the state it uses goes with it).
  ~ConsoleLineWriter();

  // Queues `text` (whole lines) and returns at once, never waiting on the sink; false when the
  // queue was full, or no writer thread runs (none could be started), and the text was dropped.
  bool print(ConsoleStream stream, std::string text);
  // Waits until all text queued before the call is written, at most `limit`; whether it was.
  bool drain(std::chrono::milliseconds limit);

 private:
  friend class ProcessConsoleWriter;
  std::shared_ptr<ConsoleQueue> queue_;  // shared with the thread, which may outlive the writer
  std::thread thread_;
};

// While it lives, print_console_text of every thread goes through its writer; at most one
// lives at a time (a second one leaves the first in place and writes nothing of the process's).
class ProcessConsoleWriter {
 public:
  explicit ProcessConsoleWriter(ConsoleSink sink = write_to_standard_stream, ConsoleQueueLimits limits = {});
  ProcessConsoleWriter(const ProcessConsoleWriter&) = delete;
  ProcessConsoleWriter& operator=(const ProcessConsoleWriter&) = delete;
  ~ProcessConsoleWriter();  // later text is written at once again; then the writer ends

 private:
  ConsoleLineWriter writer_;
  bool installed_ = false;
};

// Hands `text` (whole lines) to the process's console writer when one lives, else writes what
// the console takes at once without waiting (the rest is dropped and counted). For every line of
// a running server and of what it calls, which must never wait on the console.
void print_console_text(ConsoleStream stream, std::string text);
// Texts that print_console_text dropped, in part or whole, when no writer lived.
std::uint64_t console_text_dropped_without_writer();
// Waits until the process's console writer has written what it was given, at most `limit`
// (before the process is replaced by another program); true when none lives.
bool drain_console_text(std::chrono::milliseconds limit);

}  // namespace tolvaran
