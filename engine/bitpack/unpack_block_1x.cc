/*
 * Each width from 0 to 32 gets its own routine, expanded at compile time, and the width indexes
 * the table of them. The routines check nothing, so the entry point makes its checks before the
 * call.
 */
#include "engine/bitpack/unpack_block_1x.h"

#include <array>
#include <utility>

#include "engine/bitpack/block_layout.h"
#include "engine/bitpack/lane_value.h"
#include "engine/bitpack/refusal.h"

namespace orvalin::bitpack {
namespace {

using OneLaneRoutine = void (*)(const std::uint8_t* input, std::uint32_t* output);

// The __restrict qualifiers require that input and output do not overlap.
template <unsigned W>
void decode_one_lane(const std::uint8_t* __restrict input, std::uint32_t* __restrict output) {
  // The fold becomes 32 assignments in index order. At width 5, value 6 starts at bit 30, so it
  // takes 2 bits from word 0 and 3 from word 1.
  [&]<unsigned... I>(std::integer_sequence<unsigned, I...>) {
    ((output[I] = detail::lane_value<W, I, 4>(input)), ...);
  }(std::make_integer_sequence<unsigned, kOneLaneValues>{});
}

template <std::size_t... W>
constexpr std::array<OneLaneRoutine, sizeof...(W)> one_lane_routines(std::index_sequence<W...>) {
  return {&decode_one_lane<static_cast<unsigned>(W)>...};
}

constexpr auto kOneLaneRoutines = one_lane_routines(std::make_index_sequence<kMaxWidth + 1>{});

}  // namespace

std::size_t unpack_block_1x(std::span<const std::uint8_t> input, std::span<std::uint32_t> output, std::uint8_t width) {
  if (output.size() < kOneLaneValues) refuse_small_output(output.size(), kOneLaneValues);
  // The table has no routine beyond width 32; such a width is refused as the four-lane
  // decoders refuse it.
  if (width > kMaxWidth) refuse_width(width);
  const std::size_t block_bytes = one_lane_block_bytes(width);
  if (input.size() < block_bytes) refuse_short_input(input.size(), block_bytes);
  kOneLaneRoutines[width](input.data(), output.data());
  return block_bytes;
}

}  // namespace orvalin::bitpack
