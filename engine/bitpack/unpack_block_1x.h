#pragma once
// One-lane block decoder: 32 unsigned 32-bit values packed at a width of 0 to 32 bits as one
// least-significant-bit-first stream over 4 × width bytes. Any 32 consecutive values of such a
// stream that start on a whole byte form a block, which is how long bit-packed runs are read
// 32 values at a time.
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvalin::bitpack {

// Writes the 32 values into output[0..32) and returns 4 × width; reads only the first
// 4 × width bytes of `input`. Refused, before anything is read or written, in this order:
// an output shorter than 32 slots, a width above 32, an input shorter than the block. Width 0
// writes 32 zeros and reads nothing.
std::size_t unpack_block_1x(std::span<const std::uint8_t> input, std::span<std::uint32_t> output, std::uint8_t width);

}  // namespace orvalin::bitpack
