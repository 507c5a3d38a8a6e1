// SSE four-lane decoders: one 128-bit register carries value K of all four lanes. Every input
// word group is loaded once, unaligned; shifts, masks and the running sums stay in registers
// and each output group is written with one 16-byte store. Only SSE2 instructions are used,
// which every x86-64 processor has.
#include <emmintrin.h>

#include <utility>

#include "engine/bitpack/four_lane_dispatch.h"
#include "engine/bitpack/lane_value.h"
#include "engine/bitpack/unpack_block_4x.h"

namespace orvalin::bitpack {
namespace {

using detail::Accumulate;

inline __m128i load_group(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

template <Accumulate Mode>
struct SseDecoder {
  // Unpacks group K into a register. `words` holds the input group that the previous value
  // ended in; a value starting on a word boundary loads the next group, a value crossing one
  // loads it too and keeps it for the values after.
  template <unsigned W, unsigned K>
  static __m128i unpack_group(const std::uint8_t* input, __m128i& words) {
    if constexpr (W == 0) {
      return _mm_setzero_si128();
    } else {
      constexpr unsigned first_bit = K * W;
      constexpr std::size_t word = first_bit / 32;
      constexpr unsigned shift = first_bit % 32;
      if constexpr (shift == 0) words = load_group(input + 16 * word);
      __m128i values = shift == 0 ? words : _mm_srli_epi32(words, shift);
      if constexpr (shift + W > 32) {
        words = load_group(input + 16 * (word + 1));
        values = _mm_or_si128(values, _mm_slli_epi32(words, 32 - shift));
      }
      // A value that ends at the top of its word needs no mask: the shift brought in zeros.
      if constexpr (W < 32 && shift + W != 32) {
        values = _mm_and_si128(values, _mm_set1_epi32(static_cast<int>(detail::kValueMask<W>)));
      }
      return values;
    }
  }

  template <unsigned W>
  static void decode(const std::uint8_t* input, std::uint32_t initial, std::uint32_t* output) {
    __m128i words = _mm_setzero_si128();
    // The last output so far, in all four lanes.
    __m128i carry = _mm_set1_epi32(static_cast<int>(initial));
    const auto group = [&]<unsigned K>() {
      __m128i values = unpack_group<W, K>(input, words);
      if constexpr (Mode != Accumulate::None) {
        if constexpr (Mode == Accumulate::SumPlusOne) values = _mm_add_epi32(values, _mm_set1_epi32(1));
        // Running sums inside the group: add the register moved up two lanes, then one lane.
        values = _mm_add_epi32(values, _mm_slli_si128(values, 8));
        values = _mm_add_epi32(values, _mm_slli_si128(values, 4));
        const __m128i group_total = _mm_shuffle_epi32(values, 0xFF);
        values = _mm_add_epi32(values, carry);
        // The carry chain is one add per group: the group's total is taken off the chain.
        carry = _mm_add_epi32(carry, group_total);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(output + 4 * K), values);
    };
    [&]<unsigned... K>(std::integer_sequence<unsigned, K...>) {
      (group.template operator()<K>(), ...);
    }(std::make_integer_sequence<unsigned, kFourLaneValues / kLanes>{});
  }
};

}  // namespace

std::size_t unpack_block_4x_sse3(std::span<const std::uint8_t> input, FourLaneOutput output, std::uint8_t width) {
  return detail::run_four_lane<SseDecoder<Accumulate::None>>(input, 0, output, width);
}

std::size_t unpack_sorted_block_4x_sse3(std::span<const std::uint8_t> input, std::uint32_t initial,
                                        FourLaneOutput output, std::uint8_t width) {
  return detail::run_four_lane<SseDecoder<Accumulate::Sum>>(input, initial, output, width);
}

std::size_t unpack_strict_sorted_block_4x_sse3(std::span<const std::uint8_t> input, std::uint32_t initial,
                                               FourLaneOutput output, std::uint8_t width) {
  return detail::run_four_lane<SseDecoder<Accumulate::SumPlusOne>>(input, initial, output, width);
}

}  // namespace orvalin::bitpack
