// Portable four-lane decoders: general-purpose 32-bit arithmetic, one value at a time.
#include <utility>

#include "engine/bitpack/four_lane_dispatch.h"
#include "engine/bitpack/lane_value.h"
#include "engine/bitpack/unpack_block_4x.h"

namespace orvalin::bitpack {
namespace {

using detail::Accumulate;

// Unpacks a block of 128 values by expanding one group step for K = 0 to 31 at compile time, each
// step storing one value from each lane. Mode decides whether a value is stored as it is, added to
// a running sum, or added with one more. The entry points below choose the mode and pass the
// decoder to run_four_lane with the run-time width.
template <Accumulate Mode>
struct ScalarDecoder {
  template <unsigned W>
  static void decode(const std::uint8_t* __restrict input, std::uint32_t initial, std::uint32_t* __restrict output) {
    std::uint32_t running = initial;
    // Group K holds value K of each lane: output slots 4·K to 4·K + 3.
    const auto group = [&]<unsigned K>() {
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        // Lane words are interleaved: those of lane 2 start at byte 8 and recur every 16 bytes.
        const std::uint32_t value = detail::lane_value<W, K, 16>(input + 4 * lane);
        if constexpr (Mode == Accumulate::None) {
          output[4 * K + lane] = value;
        } else {
          // One sum runs across all lanes: initial 10 with values 2, 0, 3 gives 12, 12, 15, or 13,
          // 14, 18 with the extra one.
          running += value;
          if constexpr (Mode == Accumulate::SumPlusOne) running += 1;
          output[4 * K + lane] = running;
        }
      }
    };
    // The comma fold runs its steps from left to right, which the running sum relies on.
    [&]<unsigned... K>(std::integer_sequence<unsigned, K...>) {
      (group.template operator()<K>(), ...);
    }(std::make_integer_sequence<unsigned, kFourLaneValues / kLanes>{});
  }
};

}  // namespace

std::size_t unpack_block_4x_scalar(std::span<const std::uint8_t> input, FourLaneOutput output, std::uint8_t width) {
  // The 0 has no effect, as this mode never reads the running sum.
  return detail::run_four_lane<ScalarDecoder<Accumulate::None>>(input, 0, output, width);
}

std::size_t unpack_sorted_block_4x_scalar(std::span<const std::uint8_t> input, std::uint32_t initial,
                                          FourLaneOutput output, std::uint8_t width) {
  return detail::run_four_lane<ScalarDecoder<Accumulate::Sum>>(input, initial, output, width);
}

// Each stored value is the step to the next output less one, so a block of zeros yields initial +
// 1 to initial + 128.
std::size_t unpack_strict_sorted_block_4x_scalar(std::span<const std::uint8_t> input, std::uint32_t initial,
                                                 FourLaneOutput output, std::uint8_t width) {
  return detail::run_four_lane<ScalarDecoder<Accumulate::SumPlusOne>>(input, initial, output, width);
}

}  // namespace orvalin::bitpack
