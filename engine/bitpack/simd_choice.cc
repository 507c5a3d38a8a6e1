// The vector form of the sorted decoders, chosen on first use from the processor's features and
// kept for the life of the process.
#include "engine/bitpack/unpack_block_4x_avx2.h"

namespace orvalin::bitpack {
namespace {

using SortedDecoder = std::size_t (*)(std::span<const std::uint8_t>, std::uint32_t, FourLaneOutput, std::uint8_t);

struct SortedChoice {
  SortedDecoder sorted;
  SortedDecoder strict;
};

const SortedChoice& sorted_choice() {
  static const SortedChoice choice = four_lane_avx2_supported()
                                         ? SortedChoice{&unpack_sorted_block_4x_avx2, &unpack_strict_sorted_block_4x_avx2}
                                         : SortedChoice{&unpack_sorted_block_4x_sse3, &unpack_strict_sorted_block_4x_sse3};
  return choice;
}

}  // namespace

bool four_lane_avx2_supported() {
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported;
}

std::size_t unpack_sorted_block_4x_simd(std::span<const std::uint8_t> input, std::uint32_t initial,
                                        FourLaneOutput output, std::uint8_t width) {
  return sorted_choice().sorted(input, initial, output, width);
}

std::size_t unpack_strict_sorted_block_4x_simd(std::span<const std::uint8_t> input, std::uint32_t initial,
                                               FourLaneOutput output, std::uint8_t width) {
  return sorted_choice().strict(input, initial, output, width);
}

}  // namespace orvalin::bitpack
