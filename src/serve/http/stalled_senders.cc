#include "src/serve/http/stalled_senders.h"

#include <algorithm>

namespace tolvaran {

SheddingPlan plan_shedding(std::span<const Sender> senders, std::size_t held, std::size_t limit,
                           std::chrono::steady_clock::time_point now,
                           std::chrono::steady_clock::duration stalled_after) {
  SheddingPlan plan;
  if (held <= limit) return plan;
  std::vector<std::size_t> stalled;
  std::optional<std::chrono::steady_clock::time_point> next_stall;
  for (std::size_t i = 0; i < senders.size(); ++i) {
    const auto stalls_at = senders[i].last_progress + stalled_after;
    if (stalls_at <= now)
      stalled.push_back(i);
    else if (!next_stall || stalls_at < *next_stall)
      next_stall = stalls_at;
  }
  std::ranges::stable_sort(stalled, {}, [&](std::size_t i) { return senders[i].last_progress; });
  for (std::size_t i : stalled) {
    if (held <= limit) break;
    plan.close.push_back(i);
    held -= std::min(held, senders[i].held);
  }
  if (held > limit) plan.check_again = next_stall;
  return plan;
}

}  // namespace tolvaran
