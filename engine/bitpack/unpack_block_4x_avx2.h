#pragma once
// AVX2 forms of the sorted and strictly sorted four-lane decoders, and the choice, made once
// per process, of the fastest vector form that the processor runs. The AVX2 forms give the same
// outputs and results as the portable and SSE forms and refuse the same calls; they may only
// run where four_lane_avx2_supported() holds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/bitpack/unpack_block_4x.h"

namespace orvalin::bitpack {

bool four_lane_avx2_supported();

std::size_t unpack_sorted_block_4x_avx2(std::span<const std::uint8_t> input, std::uint32_t initial,
                                        FourLaneOutput output, std::uint8_t width);
std::size_t unpack_strict_sorted_block_4x_avx2(std::span<const std::uint8_t> input, std::uint32_t initial,
                                               FourLaneOutput output, std::uint8_t width);

// The AVX2 form where the processor has it, else the SSE form.
std::size_t unpack_sorted_block_4x_simd(std::span<const std::uint8_t> input, std::uint32_t initial,
                                        FourLaneOutput output, std::uint8_t width);
std::size_t unpack_strict_sorted_block_4x_simd(std::span<const std::uint8_t> input, std::uint32_t initial,
                                               FourLaneOutput output, std::uint8_t width);

}  // namespace orvalin::bitpack
