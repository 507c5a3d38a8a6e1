#include "src/serve/http/stalled_senders.h"

#include <algorithm>

namespace tolvaran {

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
  for (std::size_t i = 0; i < senders.size(); ++i) {
    const int kind = senders[i].took_bytes ? 1 : 0;
    const auto stalls_at = senders[i].last_progress + stalled_after;
    if (stalls_at <= now)
      stalled[kind].push_back(i);
    else if (!next_stall[kind] || stalls_at < *next_stall[kind])
      next_stall[kind] = stalls_at;
  }
  for (int kind = 0; kind < 2 && held > limit; ++kind) {
    // A sender that took nothing and has not stalled yet, or is still on its way, goes before
    // any that took bytes.
    if (kind == 1 && (next_stall[0] || arriving > 0)) break;
    std::ranges::stable_sort(stalled[kind], {}, [&](std::size_t i) { return senders[i].last_progress; });
    for (std::size_t i : stalled[kind]) {
      if (held <= limit) break;
      plan.close.push_back(i);
      held -= std::min(held, senders[i].held);
    }
  }
  if (held > limit) plan.check_again = next_stall[0] ? next_stall[0] : next_stall[1];
  return plan;
}

}  // namespace tolvaran
