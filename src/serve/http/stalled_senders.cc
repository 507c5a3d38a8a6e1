#include "src/serve/http/stalled_senders.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace tolvaran {

namespace {

using TimePoint = std::chrono::steady_clock::time_point;

// The fastest a client not seen reading can have read: the first window its kernel took, over
// the time from when sending began to `at`.
struct ReadingBound {
  std::uint64_t bytes = 0;
  std::uint64_t micros = 1;

  ReadingBound(const Sender& sender, TimePoint at)
      : bytes(sender.first_window),
        micros(static_cast<std::uint64_t>(std::max<std::int64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(at - sender.sending_since).count(), 1))) {}

  // Compared without dividing.
  bool operator<(const ReadingBound& other) const { return bytes * other.micros < other.bytes * micros; }
};

// When a sender can be closed: once its socket has taken nothing for a stall period and it has
// been sending for two, and, for one not seen reading, once what its client's kernel took is
// less than its client would have read at kSlowestReading (or it has had kLongestUnseen periods).
TimePoint ranked_from(const Sender& sender, std::chrono::steady_clock::duration stalled_after) {
  const TimePoint stalled = std::max(sender.last_progress + stalled_after, sender.sending_since + 2 * stalled_after);
  if (sender.took_bytes || sender.first_window == 0) return stalled;
  const auto window_time = std::chrono::microseconds(
      static_cast<std::int64_t>(std::min<std::uint64_t>(sender.first_window, std::uint64_t{1} << 40) * 1'000'000 /
                                kSlowestReading));
  const auto unseen = std::min<std::chrono::steady_clock::duration>(window_time, kLongestUnseen * stalled_after);
  return std::max(stalled, sender.sending_since + unseen);
}

}  // namespace

SheddingPlan plan_shedding(std::span<const Sender> senders, std::size_t held, std::size_t limit, TimePoint now,
                           std::chrono::steady_clock::duration stalled_after, std::size_t arriving) {
  SheddingPlan plan;
  if (held <= limit) return plan;
  // Per kind, [0] not seen reading and [1] seen reading: the senders that can be closed, and
  // when the next of the others can.
  std::vector<std::size_t> ranked[2];
  std::optional<TimePoint> next_ranked[2];
  // Of those not seen reading and not ranked yet, the lowest bound any will have once ranked.
  std::optional<ReadingBound> slowest_unranked;
  for (std::size_t i = 0; i < senders.size(); ++i) {
    const int kind = senders[i].took_bytes ? 1 : 0;
    const TimePoint from = ranked_from(senders[i], stalled_after);
    if (from <= now) {
      ranked[kind].push_back(i);
      continue;
    }
    if (!next_ranked[kind] || from < *next_ranked[kind]) next_ranked[kind] = from;
    if (kind == 0) {
      const ReadingBound bound(senders[i], from);
      if (!slowest_unranked || bound < *slowest_unranked) slowest_unranked = bound;
    }
  }
  for (int kind = 0; kind < 2 && held > limit; ++kind) {
    // A sender not seen reading, ranked or not, or one still on its way, goes before any that
    // was seen reading.
    if (kind == 1 && (next_ranked[0] || arriving > 0)) break;
    // Stalled longest first; of those not seen reading, the ones that can have read slowest
    // before that: a slow reader whose kernel took a larger first window is still draining it.
    std::ranges::sort(ranked[kind], [&](std::size_t a, std::size_t b) {
      if (kind == 0) {
        const ReadingBound bound_a(senders[a], now), bound_b(senders[b], now);
        if (bound_a < bound_b) return true;
        if (bound_b < bound_a) return false;
      }
      return std::tie(senders[a].last_progress, a) < std::tie(senders[b].last_progress, b);
    });
    for (std::size_t i : ranked[kind]) {
      if (held <= limit) break;
      // One that can have read faster than one not ranked yet will once it is waits for that
      // one: it may be a slow reader still draining its first window.
      if (kind == 0 && slowest_unranked && *slowest_unranked < ReadingBound(senders[i], now)) break;
      plan.close.push_back(i);
      held -= std::min(held, senders[i].held);
    }
  }
  if (held > limit) plan.check_again = next_ranked[0] ? next_ranked[0] : next_ranked[1];
  return plan;
}

}  // namespace tolvaran
