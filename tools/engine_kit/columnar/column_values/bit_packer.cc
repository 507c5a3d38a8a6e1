/*
 * Packs integers bit by bit into a zeroed buffer through one running bit position, so a value may
 * straddle bytes and a width of 0 yields no bytes.
 */
#include "tools/engine_kit/columnar/column_values/bit_packer.h"

#include <bit>

namespace orvalin::kit {

std::uint8_t bit_width_of_u64(std::uint64_t value) { return static_cast<std::uint8_t>(std::bit_width(value)); }

std::vector<std::uint8_t> pack_bits(std::span<const std::uint64_t> values, std::uint8_t width) {
  // Rounds up to whole bytes: 3 values at width 3 take 9 bits, so 2 bytes.
  std::vector<std::uint8_t> out((values.size() * width + 7) / 8, 0);
  std::uint64_t bit = 0;
  for (const std::uint64_t value : values) {
    for (unsigned b = 0; b < width; ++b, ++bit) {
      if ((value >> b) & 1) out[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
    }
  }
  return out;
}

}  // namespace orvalin::kit
