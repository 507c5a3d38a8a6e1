#pragma once
// Which responses a listener gives up when its connections together hold more memory than it
// allows, and no more of them than it takes to get back within the limit: first those whose
// clients have taken nothing since sending began, the one that can have read the slowest first,
// then those stalled longest. A sender that has taken bytes is never given up while one that has
// taken none is open, and none is given up before its socket has taken nothing for
// `stalled_after`: a client that reads in bursts keeps its response beside clients that never
// read, however recently they came.
//
// A client's kernel takes a first window of bytes whether or not its client reads, and shows
// that its client reads only once it has room again for a good part of that window: a client
// that reads slowly through a large buffer looks like one that takes nothing for seconds. What
// the kernel took over the time since sending began bounds how fast its client can have been
// reading; a client that never reads falls ever lower, one that reads at a steady rate shows it
// before its bound falls to that rate. A sender that has not been sending for two stall periods
// is not ranked yet: a client that reads in bursts through a small buffer, pausing past one,
// shows its reading only at its next burst.
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tolvaran {

// A response that the network thread is sending.
struct Sender {
  std::size_t held = 0;  // bytes its connection holds
  // When its client last took bytes (as its socket's kernel counts what it delivered), or when
  // sending began when it has taken none.
  std::chrono::steady_clock::time_point last_progress;
  bool took_bytes = false;  // its client has read bytes since sending began
  // For one that took nothing: when sending began, and the bytes of the response that its
  // client's kernel took (the first window, which its client may have read or not).
  std::chrono::steady_clock::time_point sending_since{};
  std::size_t first_window = 0;
};

struct SheddingPlan {
  // Indexes of the senders to close: those that took nothing, the slowest they can have read
  // first (stalled longest first among equals), then the others, stalled longest first.
  std::vector<std::size_t> close;
  // Still over the limit: when the next sender will have stalled long enough to be closed.
  std::optional<std::chrono::steady_clock::time_point> check_again;
};

// `arriving`: responses handed over and not yet among `senders`, which have taken nothing and
// will be weighed once they are; while there are any, no sender that took bytes is closed.
SheddingPlan plan_shedding(std::span<const Sender> senders, std::size_t held, std::size_t limit,
                           std::chrono::steady_clock::time_point now,
                           std::chrono::steady_clock::duration stalled_after, std::size_t arriving = 0);

}  // namespace tolvaran
