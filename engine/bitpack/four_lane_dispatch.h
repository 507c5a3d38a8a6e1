#pragma once
// The checks and the per-width table that every four-lane decoder shares. A decoder is a class
// with a static member template `decode<W>(input, initial, output)` for widths 0 to 32.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "engine/bitpack/block_layout.h"
#include "engine/bitpack/refusal.h"

namespace orvalin::bitpack::detail {

// How the unpacked values become the output: as they are, as running sums onto the initial
// value, or as running sums of each value plus one (gaps of strictly increasing values).
enum class Accumulate { None, Sum, SumPlusOne };

using FourLaneRoutine = void (*)(const std::uint8_t* input, std::uint32_t initial, std::uint32_t* output);

template <class Decoder, std::size_t... W>
constexpr std::array<FourLaneRoutine, sizeof...(W)> routine_table(std::index_sequence<W...>) {
  return {&Decoder::template decode<static_cast<unsigned>(W)>...};
}

template <class Decoder>
inline constexpr auto kFourLaneRoutines = routine_table<Decoder>(std::make_index_sequence<kMaxWidth + 1>{});

// Refuses a width above 32, then an input shorter than the block, before anything is read or
// written; then runs the width's routine. Returns the block's size in bytes.
template <class Decoder>
std::size_t run_four_lane(std::span<const std::uint8_t> input, std::uint32_t initial,
                          std::span<std::uint32_t, kFourLaneValues> output, std::uint8_t width) {
  if (width > kMaxWidth) refuse_width(width);
  const std::size_t block_bytes = four_lane_block_bytes(width);
  if (input.size() < block_bytes) refuse_short_input(input.size(), block_bytes);
  kFourLaneRoutines<Decoder>[width](input.data(), initial, output.data());
  return block_bytes;
}

}  // namespace orvalin::bitpack::detail
