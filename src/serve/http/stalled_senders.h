#pragma once
// Which responses a listener gives up when its connections together hold more memory than it
// allows, and no more of them than it takes to get back within the limit: first those whose
// clients have not been seen reading since sending began, the one that can have read the
// slowest first, then those stalled longest. A sender whose client was seen reading is never
// given up while one that was not is open, and none is given up before its socket has taken
// nothing for `stalled_after`: a client that reads in bursts keeps its response beside clients
// that never read, however recently they came.
//
// A client's kernel takes a first window of bytes whether or not its client reads, and shows
// that its client reads only once it has room again for a good part of that window: a client
// that reads slowly through a large buffer looks like one that takes nothing for seconds, and
// one that reads in bursts through a small buffer shows its reading only at its second burst.
// What the kernel took over the time since sending began bounds how fast its client can have
// been reading. A sender not seen reading is ranked only once it has been sending for two stall
// periods, and only once that bound has fallen below kSlowestReading: up to then its client
// may be reading at a pace that it has had no chance to show, and a reader through a small
// buffer, whose bound is low for its size, would go before clients that never read through
// wide ones. After kLongestUnseen stall periods it is ranked whatever its kernel took.
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tolvaran {

// Bytes a second: the slowest reading that shedding waits to see, a client that reads 4 KiB
// every second.
inline constexpr std::size_t kSlowestReading = 4096;
// In stall periods: how long a sender whose client's kernel took much goes unranked at most.
inline constexpr int kLongestUnseen = 4;

// A response that the network thread is sending.
struct Sender {
  std::size_t held = 0;  // bytes its connection holds
  // When its socket last took bytes, or when sending began when it has taken none.
  std::chrono::steady_clock::time_point last_progress;
  bool took_bytes = false;  // its client was seen reading since sending began
  // When sending began, and the bytes of the response that its client's kernel took (the first
  // window, which its client may have read or not).
  std::chrono::steady_clock::time_point sending_since{};
  std::size_t first_window = 0;
};

struct SheddingPlan {
  // Indexes of the senders to close: those not seen reading, the slowest they can have read
  // first (stalled longest first among equals), then the others, stalled longest first.
  std::vector<std::size_t> close;
  // Still over the limit: when the next sender will be ranked.
  std::optional<std::chrono::steady_clock::time_point> check_again;
};

// `arriving`: responses handed over and not yet among `senders`, which have taken nothing and
// will be weighed once they are; while there are any, no sender seen reading is closed.
SheddingPlan plan_shedding(std::span<const Sender> senders, std::size_t held, std::size_t limit,
                           std::chrono::steady_clock::time_point now,
                           std::chrono::steady_clock::duration stalled_after, std::size_t arriving = 0);

}  // namespace tolvaran
