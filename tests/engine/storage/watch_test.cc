/*
 * Tests how a change to meta.json reaches its subscribers, from the checksum that decides whether
 * the text changed, through the router that runs the callbacks, to a directory watching a real
 * file. A callback stays subscribed only while its handle lives, so tests keep handles in
 * variables even when they never use them again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/storage/file_watcher.h"
#include "engine/storage/mmap_directory.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_until.h"

namespace orvalin {
namespace {

using namespace std::chrono_literals;

std::optional<std::uint32_t> checksum(std::string_view text) {
  return meta_file_checksum({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(MetaFileChecksumTest, LineEndsTakeNoPart) {
  EXPECT_EQ(checksum("{\"a\":1,\n\"b\":2}\n"), checksum("{\"a\":1,\"b\":2}"));
  EXPECT_EQ(checksum("{\"a\":1,\r\n\"b\":2}"), checksum("{\"a\":1,\n\n\"b\":2}"));
  EXPECT_NE(checksum("{\"a\":1}"), checksum("{\"a\":2}"));
  EXPECT_NE(checksum("{}\r"), checksum("{}"));  // a carriage return without a line feed counts
  // The byte 0xFF cannot occur in UTF-8, and such text has no checksum at all.
  EXPECT_EQ(checksum("bad \xff"), std::nullopt);
}

TEST(WatchEventRouterTest, BroadcastsRunLiveCallbacksAndDropDeadOnes) {
  WatchEventRouter router;
  std::mutex mutex;
  std::string calls;
  // The name is captured by value because the parameter is gone by the time the callback runs. The
  // mutex lets callbacks run on a thread other than the test's.
  const auto record = [&](char name) {
    return [&, name] {
      std::lock_guard lock(mutex);
      calls += name;
    };
  };
  auto a = std::make_unique<WatchHandle>(router.subscribe_watch_callback(record('A')));
  const auto b = router.subscribe_watch_callback(record('B'));
  const auto c = router.subscribe_watch_callback(record('C'));
  // Waiting for the broadcast to finish is what makes it fine to read the string afterwards
  // without the lock.
  ASSERT_TRUE(router.broadcast_watch_event().wait().has_value());
  EXPECT_EQ(calls, "ABC");

  a.reset();
  calls.clear();
  ASSERT_TRUE(router.broadcast_watch_event().wait().has_value());
  EXPECT_EQ(calls, "CB");  // the last entry took the released one's place

  WatchEventRouter empty;
  EXPECT_TRUE(empty.broadcast_watch_event().wait().has_value());
}

TEST(WatchEventRouterTest, AFailingCallbackEndsItsPass) {
  WatchEventRouter router;
  std::atomic<int> later_calls{0};
  const auto first = router.subscribe_watch_callback([] { throw std::runtime_error("callback failed"); });
  const auto second = router.subscribe_watch_callback([&] { ++later_calls; });
  // The exception does not escape to the broadcaster: it comes back as an error from wait(), and
  // the callbacks after it are skipped.
  const auto result = router.broadcast_watch_event().wait();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "System error.'One of the callback panicked.'");
  EXPECT_EQ(later_calls.load(), 0);
}

class MetaFileWatcherTest : public tolvaran::testing::TempFolderTest {
 protected:
  // Replaces meta.json whole, so the watcher never reads a half-written file.
  void replace_meta(std::string_view text) {
    write("meta.json.new", std::vector<std::uint8_t>(text.begin(), text.end()));
    std::filesystem::rename(folder_ / "meta.json.new", folder_ / "meta.json");
  }
};

// Waits until the counter reaches `at_least`.
bool reaches(const std::atomic<int>& counter, int at_least) {
  return tolvaran::testing::wait_until([&] { return counter.load() >= at_least; });
}

TEST_F(MetaFileWatcherTest, CallsBackOnStartAndOnChangesUntilTheDirectoryGoes) {
  replace_meta("{}");
  auto directory = std::make_unique<MmapDirectory>(*open_mmap_directory(folder_));
  std::atomic<int> first{0};
  std::atomic<int> second{0};
  auto first_handle = directory->watch([&] { ++first; });
  ASSERT_TRUE(first_handle.has_value());
  // The starting call must be over before the second callback subscribes, or the second could be
  // called too and its count of 0 below would fail.
  ASSERT_TRUE(reaches(first, 1));
  auto second_handle = directory->watch([&] { ++second; });

  // Line breaks alone are no change; new text is.
  replace_meta("{\r\n}\n");
  // That nothing happens cannot be waited for, so the watcher simply gets 1.2 seconds in which it
  // could wrongly react.
  std::this_thread::sleep_for(1200ms);
  EXPECT_EQ(first.load(), 1);
  EXPECT_EQ(second.load(), 0);
  replace_meta("[]");
  // Callbacks run in order of subscription, so once the second has run, the first has already
  // counted this change.
  ASSERT_TRUE(reaches(second, 1));
  EXPECT_EQ(first.load(), 2);

  // Dropping the directory stops the watcher after its current pass.
  directory.reset();
  // Both handles are still alive, so it is the directory's end that stops the calls. The pause
  // lets a running pass finish before the file changes again.
  std::this_thread::sleep_for(1200ms);
  replace_meta("[1]");
  std::this_thread::sleep_for(1200ms);
  EXPECT_EQ(first.load(), 2);
  EXPECT_EQ(second.load(), 1);
}

}  // namespace
}  // namespace orvalin
