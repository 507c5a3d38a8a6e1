#pragma once
// Which responses a listener gives up when its connections together hold more memory than it
// allows: those whose clients have stopped taking bytes, the one stalled longest first, and no
// more of them than it takes to get back within the limit. A response whose socket took bytes
// within the last `stalled_after` belongs to a client that reads, and is never given up.
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tolvaran {

// A response that the network thread is sending.
struct Sender {
  std::size_t held = 0;                                // bytes its connection holds
  std::chrono::steady_clock::time_point last_progress;  // when its socket last took bytes
};

struct SheddingPlan {
  std::vector<std::size_t> close;  // indexes of the senders to close, stalled longest first
  // Still over the limit: when the next sender will have stalled long enough to be closed.
  std::optional<std::chrono::steady_clock::time_point> check_again;
};

SheddingPlan plan_shedding(std::span<const Sender> senders, std::size_t held, std::size_t limit,
                           std::chrono::steady_clock::time_point now,
                           std::chrono::steady_clock::duration stalled_after);

}  // namespace tolvaran
