#pragma once
// Four-lane block decoders: 128 unsigned 32-bit values packed at a width of 0 to 32 bits in
// 16 × width bytes (see block_layout.h). Each decoder has a portable form and an SSE form with
// identical results; the caller chooses which runs.
//
// Every decoder reads only the first 16 × width bytes of `input` (which may run on past the
// block), overwrites all 128 output slots, keeps no state and returns 16 × width. A width
// above 32 is refused first, then an input shorter than the block; a refused call reads and
// writes nothing (see refusal.h). Width 0 reads nothing, so any input is accepted.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/bitpack/block_layout.h"

namespace orvalin::bitpack {

using FourLaneOutput = std::span<std::uint32_t, kFourLaneValues>;

// Plain: out[i] = value i.
std::size_t unpack_block_4x_scalar(std::span<const std::uint8_t> input, FourLaneOutput output, std::uint8_t width);
std::size_t unpack_block_4x_sse3(std::span<const std::uint8_t> input, FourLaneOutput output, std::uint8_t width);

// Sorted: the values are gaps; out[i] = out[i − 1] + value i modulo 2^32, out[−1] = initial.
// The sum runs in natural order across the lanes.
std::size_t unpack_sorted_block_4x_scalar(std::span<const std::uint8_t> input, std::uint32_t initial,
                                          FourLaneOutput output, std::uint8_t width);
std::size_t unpack_sorted_block_4x_sse3(std::span<const std::uint8_t> input, std::uint32_t initial,
                                        FourLaneOutput output, std::uint8_t width);

// Strictly sorted: the values are gaps less one; out[i] = out[i − 1] + value i + 1 modulo
// 2^32, out[−1] = initial (0xFFFFFFFF lets the first output be 0).
std::size_t unpack_strict_sorted_block_4x_scalar(std::span<const std::uint8_t> input, std::uint32_t initial,
                                                 FourLaneOutput output, std::uint8_t width);
std::size_t unpack_strict_sorted_block_4x_sse3(std::span<const std::uint8_t> input, std::uint32_t initial,
                                               FourLaneOutput output, std::uint8_t width);

}  // namespace orvalin::bitpack
