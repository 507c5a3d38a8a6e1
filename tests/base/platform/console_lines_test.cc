// Console lines from threads that must not wait: a bounded queue, one writer thread, dropped
// lines counted and said, and an end that does not hang on a console nobody reads.
#include "base/platform/console_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/wait_until.h"

namespace tolvaran::testing {
namespace {

using namespace std::chrono_literals;

// A console that takes nothing until it is opened, and records what it took.
struct HeldConsole {
  std::mutex lock;
  std::condition_variable opened_changed;
  bool opened = false;
  bool writing = false;  // the writer is inside the sink
  std::vector<std::string> lines;

  void open() {
    std::lock_guard guard(lock);
    opened = true;
    opened_changed.notify_all();
  }
  std::vector<std::string> taken() {
    std::lock_guard guard(lock);
    return lines;
  }
  bool writer_waiting() {
    std::lock_guard guard(lock);
    return writing;
  }
};

// The sink shares the console with the writer's thread, which may outlive the test's writer.
ConsoleSink sink_into(const std::shared_ptr<HeldConsole>& console) {
  return [console](ConsoleStream stream, std::string_view text) {
    std::unique_lock guard(console->lock);
    console->writing = true;
    console->opened_changed.wait(guard, [&] { return console->opened; });
    console->writing = false;
    console->lines.push_back((stream == ConsoleStream::error ? "err: " : "out: ") + std::string(text));
    return true;
  };
}

TEST(ConsoleLineWriter, AFullQueueDropsAndCountsLinesAndKeepsTheOrder) {
  auto console = std::make_shared<HeldConsole>();
  std::vector<std::string> expected;
  {
    ConsoleLineWriter writer(sink_into(console), {.lines = 3, .bytes = 1 << 20});
    // The first line goes to the held console: the writer is stuck in it, as on a full pipe.
    ASSERT_TRUE(writer.print(ConsoleStream::output, "first\n"));
    ASSERT_TRUE(wait_until([&] { return console->writer_waiting(); }));
    // Three lines fill the queue; the next two are dropped at once, without waiting.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(writer.print(ConsoleStream::output, "a\n"));
    EXPECT_TRUE(writer.print(ConsoleStream::error, "b\n"));
    EXPECT_TRUE(writer.print(ConsoleStream::output, "c\n"));
    EXPECT_FALSE(writer.print(ConsoleStream::output, "lost 1\n"));
    EXPECT_FALSE(writer.print(ConsoleStream::error, "lost 2\n"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    console->open();
    // Once the queue has room again, a line goes in after the count of the dropped ones.
    ASSERT_TRUE(writer.drain(kGenerousDeadline));
    EXPECT_TRUE(writer.print(ConsoleStream::output, "d\n"));
    EXPECT_TRUE(writer.drain(kGenerousDeadline));
    expected = {"out: first\n", "out: a\n", "err: b\n", "out: c\n", "out:   2 log lines were dropped\n", "out: d\n"};
    EXPECT_EQ(console->taken(), expected);

    // A line too long for the byte bound is dropped alone, and said at the end.
    ConsoleLineWriter small(sink_into(console), {.lines = 8, .bytes = 10});
    EXPECT_TRUE(small.print(ConsoleStream::output, "short\n"));
    EXPECT_FALSE(small.print(ConsoleStream::output, "far too long\n"));
    EXPECT_TRUE(small.drain(kGenerousDeadline));
    expected.insert(expected.end(), {"out: short\n", "out:   1 log line was dropped\n"});
    EXPECT_TRUE(wait_until([&] { return console->taken() == expected; }));
  }
  EXPECT_EQ(console->taken(), expected);
  EXPECT_EQ(dropped_lines_text(1), "  1 log line was dropped\n");
  EXPECT_EQ(dropped_lines_text(12), "  12 log lines were dropped\n");
}

// A console whose reader has gone refuses text: the text is lost, counted with the dropped
// lines and never written again, and the writer goes on with the next line. The count is said
// on standard output, and is not counted again when that is refused too.
TEST(ConsoleLineWriter, TextTheConsoleRefusesIsCountedAsDroppedAndNotWrittenAgain) {
  struct RefusingConsole {
    std::mutex lock;
    std::vector<std::string> attempts, written;
    bool error_gone = true, output_gone = false;
  };
  auto console = std::make_shared<RefusingConsole>();
  const auto sink = [console](ConsoleStream stream, std::string_view text) {
    std::lock_guard guard(console->lock);
    const std::string line = (stream == ConsoleStream::error ? "err: " : "out: ") + std::string(text);
    console->attempts.push_back(line);
    if (stream == ConsoleStream::error ? console->error_gone : console->output_gone) return false;
    console->written.push_back(line);
    return true;
  };
  const auto lines = [&](bool written) {
    std::lock_guard guard(console->lock);
    return written ? console->written : console->attempts;
  };
  // The lines dropped, as the counts among `lines` say.
  const auto counted = [](const std::vector<std::string>& lines) {
    int dropped = 0;
    for (const std::string& line : lines)
      if (line.ends_with(" dropped\n")) dropped += std::stoi(line.substr(5));
    return dropped;
  };

  ConsoleLineWriter writer(sink);
  EXPECT_TRUE(writer.print(ConsoleStream::error, "lost 1\n"));
  EXPECT_TRUE(writer.print(ConsoleStream::output, "kept\n"));
  EXPECT_TRUE(writer.print(ConsoleStream::error, "lost 2\n"));
  ASSERT_TRUE(writer.drain(kGenerousDeadline));
  ASSERT_TRUE(wait_until([&] { return counted(lines(true)) == 2; })) << ::testing::PrintToString(lines(false));
  // The count of a refused line may come before or after the next line, as the writer thread
  // reaches it before or after that line is queued.
  EXPECT_EQ(std::ranges::count(lines(true), "out: kept\n"), 1);
  const std::vector<std::string> before = lines(false);
  EXPECT_EQ(std::ranges::count(before, "err: lost 1\n"), 1);
  EXPECT_EQ(std::ranges::count(before, "err: lost 2\n"), 1);

  {
    std::lock_guard guard(console->lock);
    console->output_gone = true;
  }
  EXPECT_TRUE(writer.print(ConsoleStream::output, "lost 3\n"));
  ASSERT_TRUE(writer.drain(kGenerousDeadline));
  // The line, then its count, each tried once; the refused count is not said again.
  const std::vector<std::string> after = {"out: lost 3\n", "out:   1 log line was dropped\n"};
  const auto tried_after = [&] {
    const std::vector<std::string> all = lines(false);
    return std::vector(all.begin() + static_cast<std::ptrdiff_t>(before.size()), all.end());
  };
  EXPECT_TRUE(wait_until([&] { return tried_after() == after; })) << ::testing::PrintToString(tried_after());
  EXPECT_FALSE(wait_until([&] { return tried_after().size() > after.size(); }, 300ms));
}

TEST(ConsoleLineWriter, TheEndWritesWhatIsQueuedAndDoesNotHangOnAStuckConsole) {
  // An open console: the end writes everything queued before returning.
  auto open_console = std::make_shared<HeldConsole>();
  open_console->open();
  {
    ConsoleLineWriter writer(sink_into(open_console));
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(writer.print(ConsoleStream::output, std::to_string(i) + "\n"));
  }
  const std::vector<std::string> taken = open_console->taken();
  ASSERT_EQ(taken.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(taken[i], "out: " + std::to_string(i) + "\n");

  // A console that never takes anything: the end gives up after its wait, and the thread stuck
  // in the write is left behind with what it needs.
  auto stuck = std::make_shared<HeldConsole>();
  const auto start = std::chrono::steady_clock::now();
  {
    ConsoleLineWriter writer(sink_into(stuck), {.shutdown_wait = 100ms});
    writer.print(ConsoleStream::output, "never taken\n");
    writer.print(ConsoleStream::output, "queued behind it\n");
    ASSERT_TRUE(wait_until([&] { return stuck->writer_waiting(); }));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  // Opened later, the console gets the lines from the thread left behind.
  stuck->open();
  EXPECT_TRUE(wait_until([&] { return stuck->taken().size() == 2; }));
}

TEST(ProcessConsoleWriter, ProcessLinesGoThroughTheWriterWhileItLives) {
  auto console = std::make_shared<HeldConsole>();
  console->open();
  {
    ProcessConsoleWriter process(sink_into(console));
    {
      ProcessConsoleWriter second(sink_into(console));  // the first stays in place
    }
    print_console_text(ConsoleStream::error, "through the writer\n");
    EXPECT_TRUE(drain_console_text(kGenerousDeadline));
    EXPECT_EQ(console->taken(), std::vector<std::string>{"err: through the writer\n"});
  }
  ::testing::internal::CaptureStdout();
  print_console_text(ConsoleStream::output, "at once\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "at once\n");
  EXPECT_EQ(console->taken().size(), 1u);
}

}  // namespace
}  // namespace tolvaran::testing
