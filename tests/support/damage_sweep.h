#pragma once
// Damaged copies of a well-formed file for corruption sweeps: every prefix cut short, and every
// byte flipped by each of a few masks. The copies hold exactly their bytes, so a reader that
// strays past the end is caught by the sanitizers.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace tolvaran::testing {

// Calls `exercise` with each prefix of `bytes` shorter than the whole.
template <class Exercise>
void for_each_cut(std::span<const std::uint8_t> bytes, Exercise&& exercise) {
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    exercise(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
  }
}

// Calls `exercise` with a copy of `bytes` for each position and mask, that byte xor-ed with it.
template <class Exercise>
void for_each_flip(std::span<const std::uint8_t> bytes, Exercise&& exercise,
                   std::initializer_list<std::uint8_t> masks = {0xFF, 0x01, 0x80}) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (const std::uint8_t mask : masks) {
      std::vector<std::uint8_t> damaged(bytes.begin(), bytes.end());
      damaged[at] ^= mask;
      exercise(damaged);
    }
  }
}

}  // namespace tolvaran::testing
