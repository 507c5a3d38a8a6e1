#include "src/serve/http/stalled_senders.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace tolvaran {

namespace {

// The fastest a client that took nothing can have read: the first window its kernel took, over
// the time from when sending began to `at`.
struct ReadingBound {
  std::uint64_t bytes = 0;
  std::uint64_t micros = 1;

  ReadingBound(const Sender& sender, std::chrono::steady_clock::time_point at)
      : bytes(sender.first_window),
        micros(static_cast<std::uint64_t>(std::max<std::int64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(at - sender.sending_since).count(), 1))) {}

  // Compared without dividing.
  bool operator<(const ReadingBound& other) const { return bytes * other.micros < other.bytes * micros; }
};

}  // namespace

SheddingPlan plan_shedding(std::span<const Sender> senders, std::size_t held, std::size_t limit,
                           std::chrono::steady_clock::time_point now,
                           std::chrono::steady_clock::duration stalled_after, std::size_t arriving) {
  using TimePoint = std::chrono::steady_clock::time_point;
  SheddingPlan plan;
  if (held <= limit) return plan;
  // Per kind, [0] took nothing and [1] took bytes: the stalled senders, and when the next of
  // the others will count as stalled.
  std::vector<std::size_t> stalled[2];
  std::optional<TimePoint> next_stall[2];
  // Of those that took nothing and have not stalled, the lowest bound any will have once it stalls.
  std::optional<ReadingBound> slowest_fresh;
  for (std::size_t i = 0; i < senders.size(); ++i) {
    const int kind = senders[i].took_bytes ? 1 : 0;
    // A fresh sender has one more stall period before it is ranked: a client that reads in
    // bursts through a small buffer shows its reading only at its second burst.
    const auto stalls_at =
        std::max(senders[i].last_progress + stalled_after, senders[i].sending_since + 2 * stalled_after);
    if (stalls_at <= now) {
      stalled[kind].push_back(i);
      continue;
    }
    if (!next_stall[kind] || stalls_at < *next_stall[kind]) next_stall[kind] = stalls_at;
    if (kind == 0) {
      const ReadingBound bound(senders[i], stalls_at);
      if (!slowest_fresh || bound < *slowest_fresh) slowest_fresh = bound;
    }
  }
  for (int kind = 0; kind < 2 && held > limit; ++kind) {
    // A sender that took nothing and has not stalled yet, or is still on its way, goes before
    // any that took bytes.
    if (kind == 1 && (next_stall[0] || arriving > 0)) break;
    // Stalled longest first; of those that took nothing, the ones that can have read slowest
    // before that: a slow reader whose kernel took a larger first window is still draining it.
    std::ranges::sort(stalled[kind], [&](std::size_t a, std::size_t b) {
      if (kind == 0) {
        const ReadingBound bound_a(senders[a], now), bound_b(senders[b], now);
        if (bound_a < bound_b) return true;
        if (bound_b < bound_a) return false;
      }
      return std::tie(senders[a].last_progress, a) < std::tie(senders[b].last_progress, b);
    });
    for (std::size_t i : stalled[kind]) {
      if (held <= limit) break;
      // One that can have read faster than a fresh one that took nothing will once it stalls
      // waits for that one: it may be a slow reader still draining its first window.
      if (kind == 0 && slowest_fresh && *slowest_fresh < ReadingBound(senders[i], now)) break;
      plan.close.push_back(i);
      held -= std::min(held, senders[i].held);
    }
  }
  if (held > limit) plan.check_again = next_stall[0] ? next_stall[0] : next_stall[1];
  return plan;
}

}  // namespace tolvaran
