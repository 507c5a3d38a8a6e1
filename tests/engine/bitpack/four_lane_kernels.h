#pragma once
// The six four-lane decoders behind one signature, so a test can run each case through all of
// them (the plain ones ignore the initial value).
#include <array>
#include <cstdint>
#include <span>

#include "engine/bitpack/unpack_block_4x.h"

namespace orvalin::bitpack::testing {

enum class Decoding { Plain, Sorted, Strict };

struct FourLaneKernel {
  const char* name;
  Decoding decoding;
  std::size_t (*run)(std::span<const std::uint8_t>, std::uint32_t, FourLaneOutput, std::uint8_t);
};

inline const std::array<FourLaneKernel, 6> kFourLaneKernels = {{
    {"unpack_block_4x_scalar", Decoding::Plain,
     [](std::span<const std::uint8_t> in, std::uint32_t, FourLaneOutput out, std::uint8_t w) {
       return unpack_block_4x_scalar(in, out, w);
     }},
    {"unpack_block_4x_sse3", Decoding::Plain,
     [](std::span<const std::uint8_t> in, std::uint32_t, FourLaneOutput out, std::uint8_t w) {
       return unpack_block_4x_sse3(in, out, w);
     }},
    {"unpack_sorted_block_4x_scalar", Decoding::Sorted, &unpack_sorted_block_4x_scalar},
    {"unpack_sorted_block_4x_sse3", Decoding::Sorted, &unpack_sorted_block_4x_sse3},
    {"unpack_strict_sorted_block_4x_scalar", Decoding::Strict, &unpack_strict_sorted_block_4x_scalar},
    {"unpack_strict_sorted_block_4x_sse3", Decoding::Strict, &unpack_strict_sorted_block_4x_sse3},
}};

using Block = std::array<std::uint32_t, 128>;

}  // namespace orvalin::bitpack::testing
