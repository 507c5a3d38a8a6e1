#pragma once
// Writer of bit-packed arrays for tests and benchmarks, written from the layout alone: value i
// takes stream bits i × width to i × width + width − 1, least significant first, bit j of the
// stream being bit j mod 8 of byte j / 8. The array ends with the byte that holds the last bit.
#include <cstdint>
#include <span>
#include <vector>

namespace orvalin::kit {

// The smallest width that holds `value` (0 for 0).
std::uint8_t bit_width_of_u64(std::uint64_t value);

// Packs the values at `width` (0 to 64); bits of a value above the width are dropped.
std::vector<std::uint8_t> pack_bits(std::span<const std::uint64_t> values, std::uint8_t width);

}  // namespace orvalin::kit
