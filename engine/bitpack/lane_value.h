#pragma once
// Reading one value of one lane with everything but the lane's position known at compile time,
// so that each width's decoder is straight-line code: no loop over bits, no branch per value.
#include <cstddef>
#include <cstdint>

#include "base/bytes/byte_reader.h"

namespace orvalin::bitpack::detail {

template <unsigned W>
inline constexpr std::uint32_t kValueMask = W >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << W) - 1;

// Value K of a lane packed at width W whose words start at `lane` and lie `Stride` bytes
// apart (4 in a one-lane block, 16 in a four-lane block). Bits run least significant first;
// a value that crosses a word boundary joins the top of one word with the bottom of the next.
template <unsigned W, unsigned K, std::size_t Stride>
inline std::uint32_t lane_value(const std::uint8_t* lane) {
  if constexpr (W == 0) {
    return 0;
  } else {
    constexpr unsigned first_bit = K * W;
    constexpr std::size_t word = first_bit / 32;
    constexpr unsigned shift = first_bit % 32;
    const std::uint32_t low = tolvaran::load_u32_le(lane + Stride * word);
    if constexpr (W == 32) {
      return low;
    } else if constexpr (shift + W <= 32) {
      return (low >> shift) & kValueMask<W>;
    } else {
      const std::uint64_t pair = low | (std::uint64_t{tolvaran::load_u32_le(lane + Stride * (word + 1))} << 32);
      return static_cast<std::uint32_t>(pair >> shift) & kValueMask<W>;
    }
  }
}

}  // namespace orvalin::bitpack::detail
