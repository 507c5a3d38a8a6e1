#include "src/serve/http/stalled_senders.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace tolvaran {

namespace {

using TimePoint = std::chrono::steady_clock::time_point;

// When a sender can be closed: once its socket has taken nothing for a stall period, it has
// been sending for two, and, for one not seen reading, what its client's kernel took is less
// than its client would have read at kSlowestReading (or it has had kLongestUnseen periods).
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
  for (std::size_t i = 0; i < senders.size(); ++i) {
    const int kind = senders[i].took_bytes ? 1 : 0;
    const TimePoint from = ranked_from(senders[i], stalled_after);
    if (from <= now) {
      ranked[kind].push_back(i);
    } else if (!next_ranked[kind] || from < *next_ranked[kind]) {
      next_ranked[kind] = from;
    }
  }
  for (int kind = 0; kind < 2 && held > limit; ++kind) {
    // A sender not seen reading, ranked or not, or one still on its way, goes before any that
    // was seen reading.
    if (kind == 1 && (next_ranked[0] || arriving > 0)) break;
    // Not seen reading: sending longest first, whatever its kernel took, so that no client
    // goes first for the size of its buffer. Seen reading: stalled longest first.
    std::ranges::sort(ranked[kind], [&](std::size_t a, std::size_t b) {
      if (kind == 0 && senders[a].sending_since != senders[b].sending_since)
        return senders[a].sending_since < senders[b].sending_since;
      return std::tie(senders[a].last_progress, a) < std::tie(senders[b].last_progress, b);
    });
    for (std::size_t i : ranked[kind]) {
      if (held <= limit) break;
      plan.close.push_back(i);
      held -= std::min(held, senders[i].held);
    }
  }
  if (held > limit) plan.check_again = next_ranked[0] ? next_ranked[0] : next_ranked[1];
  return plan;
}

}  // namespace tolvaran
