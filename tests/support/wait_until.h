#pragma once
// Waits for a state that another thread or process reaches, with a deadline generous enough for a
// slow, busy machine: a test waits for what it needs, never for a fixed time.
#include <chrono>
#include <thread>

namespace tolvaran::testing {

inline constexpr std::chrono::seconds kGenerousDeadline{60};

// Calls `reached` every `step` until it returns true or `limit` has passed; returns its last answer.
template <class Predicate>
bool wait_until(Predicate reached, std::chrono::milliseconds limit = kGenerousDeadline,
                std::chrono::milliseconds step = std::chrono::milliseconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!reached()) {
    if (std::chrono::steady_clock::now() >= deadline) return reached();
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace tolvaran::testing
