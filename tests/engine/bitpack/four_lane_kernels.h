#pragma once
// The four-lane decoders behind one signature, so a test can run each case through all of them
// (the plain ones ignore the initial value): the six portable and SSE forms, and the AVX2 forms
// and the per-process choice where the processor has AVX2.
#include <array>
#include <vector>
#include <cstdint>
#include <span>

#include "engine/bitpack/unpack_block_4x.h"
#include "engine/bitpack/unpack_block_4x_avx2.h"

namespace orvalin::bitpack::testing {

enum class Decoding { Plain, Sorted, Strict };

struct FourLaneKernel {
  const char* name;
  Decoding decoding;
  std::size_t (*run)(std::span<const std::uint8_t>, std::uint32_t, FourLaneOutput, std::uint8_t);
};

inline const std::array<FourLaneKernel, 6> kPortableAndSseKernels = {{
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

inline std::vector<FourLaneKernel> available_four_lane_kernels() {
  std::vector<FourLaneKernel> kernels(kPortableAndSseKernels.begin(), kPortableAndSseKernels.end());
  kernels.push_back({"unpack_sorted_block_4x_simd", Decoding::Sorted, &unpack_sorted_block_4x_simd});
  kernels.push_back({"unpack_strict_sorted_block_4x_simd", Decoding::Strict, &unpack_strict_sorted_block_4x_simd});
  if (four_lane_avx2_supported()) {
    kernels.push_back({"unpack_sorted_block_4x_avx2", Decoding::Sorted, &unpack_sorted_block_4x_avx2});
    kernels.push_back({"unpack_strict_sorted_block_4x_avx2", Decoding::Strict, &unpack_strict_sorted_block_4x_avx2});
  }
  return kernels;
}

inline const std::vector<FourLaneKernel> kFourLaneKernels = available_four_lane_kernels();

using Block = std::array<std::uint32_t, 128>;

}  // namespace orvalin::bitpack::testing
