/*
 * Checks when MemoryGiveBack asks for memory to be given back and how soon one give-back may
 * follow another. Scripted rises and falls are replayed on one thread and the amounts held at each
 * request compared; the spacing test passes in its own time points, so nothing sleeps; the last
 * test has threads free pieces of one shared atomic count.
 */
#include "src/serve/http/memory_give_back.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace tolvaran {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

// What the connections do, one change of what they hold at a time: `times` times `rise`
// bytes more, then `fall` bytes less.
struct Change {
  std::size_t rise = 0;
  std::size_t fall = 0;
  int times = 1;
};

// Plays `changes` with the default limits; gives what was held at each give-back asked for.
std::vector<std::size_t> held_at_give_backs(const std::vector<Change>& changes) {
  MemoryGiveBack give_back;
  std::vector<std::size_t> held_at;
  std::size_t held = 0;
  for (const Change& change : changes) {
    for (int i = 0; i < change.times; ++i) {
      if (change.rise) give_back.rose_to(held += change.rise);
      // The rise is told first, so a round's peak is seen before its fall. freed() gets the amount
      // left after the fall.
      if (change.fall && give_back.freed(change.fall, held -= change.fall)) held_at.push_back(held);
    }
  }
  return held_at;
}

TEST(MemoryGiveBack, GivesBackAfterBurstsAndNeverInEverydayTraffic) {
  struct Case {
    const char* what;
    std::vector<Change> changes;
    std::vector<std::size_t> held_at;
  };
  // In the 60 MiB bursts, 512 falls of 64 KiB free 32 MiB and leave 28 MiB, where the first
  // request comes. All 960 falls pass 1 MiB on the way to zero; 928 stop at 2 MiB, so no second
  // request follows.
  const Case cases[] = {
      {"everyday traffic frees gigabytes, never holding much", {{.rise = 300 * kKiB, .fall = 300 * kKiB, .times = 20000}},
       {}},
      {"a rise short of high", {{.rise = 7 * kMiB}, {.fall = 7 * kMiB}}, {}},
      {"a burst that ends: a step while still high, then once when it is over",
       {{.rise = 60 * kMiB}, {.fall = 64 * kKiB, .times = 960}},
       {28 * kMiB, 1 * kMiB}},
      {"a burst that leaves more than almost nothing: steps alone",
       {{.rise = 60 * kMiB}, {.fall = 64 * kKiB, .times = 928}},
       {28 * kMiB}},
      {"each burst ends with a give-back of its own",
       {{.rise = 10 * kMiB}, {.fall = 10 * kMiB}, {.rise = 300 * kKiB, .fall = 300 * kKiB, .times = 10},
        {.rise = 10 * kMiB}, {.fall = 10 * kMiB}},
       {0, 0}},
      {"once given back, everyday traffic after the burst frees for nothing",
       {{.rise = 9 * kMiB}, {.fall = 9 * kMiB}, {.rise = 300 * kKiB, .fall = 300 * kKiB, .times = 1000}},
       {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(held_at_give_backs(c.changes), c.held_at);
  }
}

TEST(MemoryGiveBack, GiveBacksComeAtMostOnceASecond) {
  MemoryGiveBack give_back;
  const auto start = MemoryGiveBack::Clock::time_point() + 1h;
  // Before any give-back, the time asked about is itself the answer.
  EXPECT_EQ(give_back.due(start), start);
  give_back.gave_back(start);
  EXPECT_EQ(give_back.due(start + 200ms), start + 1s);
  EXPECT_EQ(give_back.due(start + 3s), start + 3s);
}

// Connections close on the network thread and on workers at once: the fall is told to one.
TEST(MemoryGiveBack, TheEndOfABurstIsToldOnceWhateverThreadsFree) {
  constexpr int kThreads = 4;
  constexpr std::size_t kPiece = 64 * kKiB;
  constexpr int kPiecesEach = 256;  // 64 MiB held in all
  MemoryGiveBack give_back;
  std::atomic<std::size_t> held{kThreads * kPiecesEach * kPiece};
  give_back.rose_to(held);
  std::atomic<int> at_the_end{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kPiecesEach; ++i) {
        // fetch_sub returns the count before the subtraction, so kPiece comes off again to get
        // what this thread's own piece left.
        const std::size_t left = held.fetch_sub(kPiece) - kPiece;
        // Steps asked for while much is still held are left out of the count.
        if (give_back.freed(kPiece, left) && left <= 1 * kMiB) ++at_the_end;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(at_the_end, 1);
}

}  // namespace
}  // namespace tolvaran
