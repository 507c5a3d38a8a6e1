#include "engine/bitpacker/filter_vec.h"

#include <atomic>

namespace orvalin::bitpacker {
namespace {

enum LaneChoice : std::uint8_t { kAvx2 = 0, kScalar = 1, kUnknown = 255 };

// The only process-wide state of the bit unpacker. Concurrent first filters may all probe;
// they all store the same answer.
std::atomic<std::uint8_t> lane_choice{kUnknown};

}  // namespace

bool cpu_has_avx2() { return __builtin_cpu_supports("avx2"); }

std::size_t filter_vec_scalar(std::span<std::uint32_t> values, std::uint32_t first_row, std::uint32_t low,
                              std::uint32_t high) {
  return filter_vec_scalar_from(values, first_row, low, high, 0, 0);
}

std::size_t filter_vec_scalar_from(std::span<std::uint32_t> values, std::uint32_t first_row, std::uint32_t low,
                                   std::uint32_t high, std::size_t from, std::size_t count) {
  for (std::size_t k = from; k < values.size(); ++k) {
    const std::uint32_t value = values[k];
    // count never passes k, so the value in slot k is read before anything overwrites it.
    values[count] = first_row + static_cast<std::uint32_t>(k);
    count += (low <= value && value <= high) ? 1 : 0;
  }
  return count;
}

std::size_t filter_vec(std::span<std::uint32_t> values, std::uint32_t first_row, std::uint32_t low,
                       std::uint32_t high) {
  std::uint8_t choice = lane_choice.load(std::memory_order_relaxed);
  if (choice == kUnknown) {
    choice = cpu_has_avx2() ? kAvx2 : kScalar;
    lane_choice.store(choice, std::memory_order_relaxed);
  }
  return choice == kAvx2 ? filter_vec_avx2(values, first_row, low, high)
                         : filter_vec_scalar(values, first_row, low, high);
}

}  // namespace orvalin::bitpacker
