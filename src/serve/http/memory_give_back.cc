#include "src/serve/http/memory_give_back.h"

#include <algorithm>

namespace tolvaran {

void MemoryGiveBack::rose_to(std::size_t held) {
  // Read first: on the everyday path nothing is written, so no cache line moves between threads.
  if (held >= limits_.high && !rose_high_.load(std::memory_order_relaxed)) rose_high_.store(true);
}

bool MemoryGiveBack::freed(std::size_t bytes, std::size_t held) {
  if (!rose_high_.load(std::memory_order_relaxed)) return false;
  if (held <= limits_.low) {
    if (!rose_high_.exchange(false)) return false;  // another thread saw the fall first
    freed_since_.store(0);
    return true;
  }
  std::size_t seen = freed_since_.fetch_add(bytes) + bytes;
  if (seen < limits_.step) return false;
  // Whoever takes the count back to zero gives back; a thread that adds meanwhile tries again.
  while (seen >= limits_.step && !freed_since_.compare_exchange_weak(seen, 0)) {
  }
  return seen >= limits_.step;
}

MemoryGiveBack::Clock::time_point MemoryGiveBack::due(Clock::time_point now) const {
  return last_ ? std::max(now, *last_ + limits_.least_apart) : now;
}

}  // namespace tolvaran
