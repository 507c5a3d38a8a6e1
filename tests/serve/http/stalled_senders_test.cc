#include "src/serve/http/stalled_senders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace tolvaran {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Clock = std::chrono::steady_clock;

const Clock::time_point kNow = Clock::time_point() + 1h;
constexpr Clock::duration kStalledAfter = 500ms;

// A sender holding `held` bytes whose socket last took bytes `ago`.
Sender sender(std::size_t held, Clock::duration ago) { return {.held = held, .last_progress = kNow - ago}; }

TEST(PlanShedding, ClosesTheSendersStalledLongestUntilTheRestFits) {
  struct Case {
    const char* what;
    std::vector<Sender> senders;
    std::size_t held;
    std::vector<std::size_t> closed;
  };
  const Case cases[] = {
      {"within the limit, stalled or not", {sender(600, 10s), sender(400, 10s)}, 1000, {}},
      {"one is enough, the one stalled longest", {sender(300, 2s), sender(300, 9s), sender(300, 5s)}, 1100, {1}},
      {"as many as it takes, longest first", {sender(300, 2s), sender(300, 9s), sender(300, 5s)}, 1500, {1, 2}},
      {"what the senders do not hold counts too", {sender(100, 9s), sender(100, 3s)}, 1150, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SheddingPlan plan = plan_shedding(c.senders, c.held, 1000, kNow, kStalledAfter);
    EXPECT_EQ(plan.close, c.closed);
    EXPECT_FALSE(plan.check_again.has_value());
  }
}

// A sender whose socket took bytes within kStalledAfter belongs to a client that reads: it is
// never closed, whatever it holds, and the plan says when the next sender will count as stalled.
TEST(PlanShedding, NeverClosesASenderWhoseSocketIsTakingBytes) {
  const std::vector<Sender> senders = {sender(5000, 100ms), sender(200, 3s), sender(300, 400ms), sender(100, 0ms)};
  const SheddingPlan plan = plan_shedding(senders, 5600, 1000, kNow, kStalledAfter);
  EXPECT_THAT(plan.close, ElementsAre(1));
  EXPECT_EQ(plan.check_again, kNow + 100ms);  // the third stalls first among the rest

  const SheddingPlan none_stalled = plan_shedding({senders.begin(), 1}, 5000, 1000, kNow, kStalledAfter);
  EXPECT_THAT(none_stalled.close, IsEmpty());
  EXPECT_EQ(none_stalled.check_again, kNow + 400ms);
}

}  // namespace
}  // namespace tolvaran
