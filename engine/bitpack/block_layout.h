#pragma once
// Sizes of the two packed block layouts. A one-lane block holds 32 values as one bit stream
// over w little-endian words; a four-lane block holds 128 values as four such streams whose
// words are interleaved (bytes 16·m to 16·m + 15 hold word m of lanes 0, 1, 2 and 3), so value
// 4·k + j is value k of lane j.
#include <cstddef>
#include <cstdint>

namespace orvalin::bitpack {

inline constexpr std::size_t kOneLaneValues = 32;
inline constexpr std::size_t kFourLaneValues = 128;
inline constexpr std::size_t kLanes = 4;
inline constexpr std::uint8_t kMaxWidth = 32;

// w words of 4 bytes.
constexpr std::size_t one_lane_block_bytes(std::uint8_t width) { return 4 * std::size_t{width}; }
// w words in each of the 4 lanes.
constexpr std::size_t four_lane_block_bytes(std::uint8_t width) { return 16 * std::size_t{width}; }

}  // namespace orvalin::bitpack
