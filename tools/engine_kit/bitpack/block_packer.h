#pragma once
// Packers of the engine's bit-packed blocks for tests and benchmarks, written from the layout
// alone and independently of the decoders: a one-lane block is one least-significant-bit-first
// stream of 32 values over 4 × width bytes; a four-lane block gives value 4·k + j to lane j as
// its value k, each lane a one-lane stream, and interleaves the lanes' words (word m of lanes
// 0 to 3 at bytes 16·m to 16·m + 15).
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace orvalin::kit {

using ByteVector = std::vector<std::uint8_t>;

// The smallest width that holds `value` (0 for 0, 32 for values from 2^31).
std::uint8_t bit_width_of(std::uint32_t value);
// The smallest width that holds every value.
std::uint8_t bit_width_of(std::span<const std::uint32_t> values);

// Gaps modulo 2^32: values[i] − values[i − 1], values[−1] = initial.
std::vector<std::uint32_t> sorted_gaps(std::span<const std::uint32_t> values, std::uint32_t initial);
// Gaps less one modulo 2^32: values[i] − values[i − 1] − 1, values[−1] = initial.
std::vector<std::uint32_t> strict_gaps(std::span<const std::uint32_t> values, std::uint32_t initial);

// Packed blocks; a width above 32 or a value (or gap) wider than the width is refused with a
// message naming it.
using PackResult = std::expected<ByteVector, std::string>;
PackResult pack_block_1x(std::span<const std::uint32_t, 32> values, std::uint8_t width);
PackResult pack_block_4x(std::span<const std::uint32_t, 128> values, std::uint8_t width);
PackResult pack_sorted_block_1x(std::span<const std::uint32_t, 32> values, std::uint32_t initial, std::uint8_t width);
PackResult pack_sorted_block_4x(std::span<const std::uint32_t, 128> values, std::uint32_t initial, std::uint8_t width);
PackResult pack_strict_sorted_block_1x(std::span<const std::uint32_t, 32> values, std::uint32_t initial,
                                       std::uint8_t width);
PackResult pack_strict_sorted_block_4x(std::span<const std::uint32_t, 128> values, std::uint32_t initial,
                                       std::uint8_t width);

}  // namespace orvalin::kit
