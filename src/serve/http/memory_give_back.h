#pragma once
// When the listener asks the allocator to hand the memory that its connections freed back to
// the system. Only after what the connections hold has risen high (a burst of large heads or of
// responses that clients do not take): while it stays high, after every `step` bytes freed, and
// once more when it falls to almost nothing, so that the bytes freed since the last step do not
// stay with the process once the burst is over. Everyday traffic never rises that high and never
// pays for a give-back; and however the connections rise and fall, give-backs come at most once
// every `least_apart`.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>

namespace tolvaran {

struct GiveBackLimits {
  std::size_t high = 8u << 20;   // held at least this much since the last give-back ...
  std::size_t low = 1u << 20;    // ... and now this much or less: the burst is over
  std::size_t step = 32u << 20;  // freed since the last give-back while still above `low`
  std::chrono::steady_clock::duration least_apart = std::chrono::seconds(1);
};

class MemoryGiveBack {
 public:
  using Clock = std::chrono::steady_clock;

  explicit MemoryGiveBack(GiveBackLimits limits = {}) : limits_(limits) {}

  // Any thread: the connections hold `held` bytes after taking more.
  void rose_to(std::size_t held);
  // Any thread: the connections gave up `bytes` and hold `held`. True when memory should go back
  // now; each occasion is told to one caller only.
  bool freed(std::size_t bytes, std::size_t held);

  // One thread (the one that gives memory back): when a give-back asked for at `now` may run, at
  // once or `least_apart` after the last one.
  Clock::time_point due(Clock::time_point now) const;
  void gave_back(Clock::time_point now) { last_ = now; }

 private:
  const GiveBackLimits limits_;
  std::atomic<bool> rose_high_{false};
  std::atomic<std::size_t> freed_since_{0};  // counted only while rose_high_
  std::optional<Clock::time_point> last_;
};

}  // namespace tolvaran
