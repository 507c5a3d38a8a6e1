#include "src/serve/http/stalled_senders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <vector>

namespace tolvaran {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Clock = std::chrono::steady_clock;

const Clock::time_point kNow = Clock::time_point() + 1h;
constexpr Clock::duration kStalledAfter = 500ms;

// A sender holding `held` bytes that has taken nothing since it began sending `ago`.
Sender idle(std::size_t held, Clock::duration ago) { return {.held = held, .last_progress = kNow - ago}; }
// A sender holding `held` bytes whose socket last took bytes `ago`.
Sender reading(std::size_t held, Clock::duration ago) {
  return {.held = held, .last_progress = kNow - ago, .took_bytes = true};
}

// A sender that has taken nothing since it began sending `ago`, whose client's kernel took a
// first window of `window` bytes then.
Sender took_window(std::size_t held, Clock::duration ago, std::size_t window) {
  return {.held = held, .last_progress = kNow - ago, .sending_since = kNow - ago, .first_window = window};
}

TEST(PlanShedding, ClosesTheSendersStalledLongestUntilTheRestFits) {
  // One kind at a time: senders that took nothing, then senders that took bytes.
  struct Case {
    const char* what;
    std::vector<Sender> senders;
    std::size_t held;
    std::vector<std::size_t> closed;
  };
  const Case cases[] = {
      {"within the limit, stalled or not", {idle(600, 10s), idle(400, 10s)}, 1000, {}},
      {"one is enough, the one stalled longest", {idle(300, 2s), idle(300, 9s), idle(300, 5s)}, 1100, {1}},
      {"as many as it takes, longest first", {idle(300, 2s), idle(300, 9s), idle(300, 5s)}, 1500, {1, 2}},
      {"what the senders do not hold counts too", {idle(100, 9s), idle(100, 3s)}, 1150, {0, 1}},
      {"readers alone, longest first", {reading(300, 2s), reading(300, 9s), reading(300, 5s)}, 1500, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SheddingPlan plan = plan_shedding(c.senders, c.held, 1000, kNow, kStalledAfter);
    EXPECT_EQ(plan.close, c.closed);
    EXPECT_FALSE(plan.check_again.has_value());
  }
}

// One plan of senders over a limit of 1000 bytes: whom it closes, and in how long it looks again.
struct PlanCase {
  const char* what;
  std::vector<Sender> senders;
  std::size_t held;
  std::vector<std::size_t> closed;
  std::optional<Clock::duration> check_in;
};

void expect_plans(std::span<const PlanCase> cases) {
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SheddingPlan plan = plan_shedding(c.senders, c.held, 1000, kNow, kStalledAfter);
    EXPECT_EQ(plan.close, c.closed);
    EXPECT_EQ(plan.check_again, c.check_in ? std::optional(kNow + *c.check_in) : std::nullopt);
  }
}

// A client that reads in bursts (16 KB every 700 ms) is idle past kStalledAfter between them,
// longer than clients that never read and came after it. Those that took nothing go first, and
// one that took bytes is never closed while one that took nothing is open: the plan waits for
// the fresh ones to stall instead.
TEST(PlanShedding, SendersThatTookNothingGoBeforeAnyThatTookBytes) {
  const PlanCase cases[] = {
      {"a burst reader beside fresh non-readers", {reading(300, 600ms), idle(300, 100ms), idle(300, 50ms)}, 1500,
       {}, 400ms},
      {"non-readers before the reader stalled longer",
       {reading(300, 9s), idle(300, 1s), idle(300, 2s), reading(300, 700ms)}, 1600, {2, 1}, std::nullopt},
      {"more than the stalled non-readers hold, one still fresh",
       {reading(500, 9s), idle(300, 1s), idle(300, 300ms)}, 1900, {1}, 200ms},
      {"then the reader stalled longest", {reading(300, 3s), idle(300, 1s), reading(300, 5s)}, 1500, {1, 2},
       std::nullopt},
      {"still over with readers that read", {idle(300, 1s), reading(300, 100ms)}, 1500, {0}, 400ms},
  };
  expect_plans(cases);

  // A response handed over and not yet sending has taken nothing either: the stalled senders
  // that took nothing go, the reader stays, and the newcomer is weighed once it sends.
  const std::vector<Sender> senders = {reading(300, 3s), idle(300, 1s)};
  EXPECT_EQ(plan_shedding(senders, 1500, 1000, kNow, kStalledAfter, 1).close, std::vector<std::size_t>{1});
  EXPECT_EQ(plan_shedding(senders, 1500, 1000, kNow, kStalledAfter, 0).close, (std::vector<std::size_t>{1, 0}));
}

// A client that reads slowly through a large receive buffer shows nothing until its kernel has
// room for much of its first window again, and one that reads in bursts through a small buffer
// shows its reading only at its second burst. A sender not seen reading is ranked once it has
// had two stall periods since its first write and what its kernel took has fallen below
// kSlowestReading over that time (after kLongestUnseen periods whatever it took); of those
// ranked, the ones whose kernels took less over a longer time, who can have read slower, go
// first, and one that can have read faster waits for one not ranked yet that can have read
// slower.
TEST(PlanShedding, SendersNotSeenReadingAreRankedOnceTheyHaveHadTimeToShowIt) {
  const PlanCase cases[] = {
      {"a slow reader stalled longest, beside non-readers that took little",
       {took_window(300, 1500ms, 40000), took_window(300, 1200ms, 4000), took_window(300, 1100ms, 4000)}, 1500,
       {1, 2}, std::nullopt},
      {"as many as it takes: one whose kernel took much waits out its time",
       {took_window(300, 1500ms, 40000), took_window(300, 1200ms, 4000), took_window(300, 1100ms, 4000)}, 2000,
       {1, 2}, 500ms},
      {"none ranked yet: the one whose kernel took much first, a fresh non-reader after it",
       {took_window(300, 1200ms, 40000), took_window(300, 50ms, 2000)}, 1100, {}, 800ms},
      {"one stalled since its first write, within its second stall period",
       {took_window(300, 700ms, 4000), took_window(300, 900ms, 40000)}, 1100, {}, 300ms},
      {"a fresh one does not hold up one ranked", {took_window(300, 2s, 4000), took_window(300, 50ms, 4000)}, 1100,
       {0}, std::nullopt},
      {"the same first window: the one that has had it longest",
       {took_window(300, 1s, 4000), took_window(300, 3s, 4000)}, 1100, {1}, std::nullopt},
      // A client reading 4 KiB every 700 ms through a 4 KiB buffer has shown 8 KiB taken after
      // 1.1 s, and no reading yet; non-readers through 32 KiB buffers took 48 KiB each.
      {"a small-buffer reader is not closed before wide non-readers of its age",
       {took_window(300, 1100ms, 8192), took_window(300, 1200ms, 49152), took_window(300, 1000ms, 49152)}, 1300, {},
       800ms},
      {"wide non-readers that came before it wait while it may yet show its reading",
       {took_window(300, 1100ms, 8192), took_window(300, 5s, 49152), took_window(300, 4500ms, 49152)}, 1900, {},
       900ms},
      {"of those ranked, the one that can have read slowest",
       {took_window(300, 3s, 4000), took_window(300, 5s, 49152), took_window(300, 2s, 1000)}, 1300, {2},
       std::nullopt},
      {"one ranked that can have read faster waits for one not ranked yet",
       {took_window(300, 5s, 49152), took_window(300, 600ms, 400)}, 1100, {}, 400ms},
      {"a wide window buys kLongestUnseen periods at most", {took_window(300, 2s, 200000)}, 1300, {0}, std::nullopt},
      {"and no less", {took_window(300, 1900ms, 200000)}, 1300, {}, 100ms},
  };
  expect_plans(cases);
}

// A sender whose socket took bytes within kStalledAfter belongs to a client that reads: it is
// never closed, whatever it holds, and the plan says when the next sender will count as stalled.
TEST(PlanShedding, NeverClosesASenderWhoseSocketIsTakingBytes) {
  const std::vector<Sender> senders = {reading(5000, 100ms), reading(200, 3s), reading(300, 400ms),
                                       reading(100, 0ms)};
  const SheddingPlan plan = plan_shedding(senders, 5600, 1000, kNow, kStalledAfter);
  EXPECT_THAT(plan.close, ElementsAre(1));
  EXPECT_EQ(plan.check_again, kNow + 100ms);  // the third stalls first among the rest

  const SheddingPlan none_stalled = plan_shedding({senders.begin(), 1}, 5000, 1000, kNow, kStalledAfter);
  EXPECT_THAT(none_stalled.close, IsEmpty());
  EXPECT_EQ(none_stalled.check_again, kNow + 400ms);
}

}  // namespace
}  // namespace tolvaran
