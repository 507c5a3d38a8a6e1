// AVX2 forms of the sorted and strictly sorted four-lane decoders: one 256-bit register carries
// two consecutive groups (value K of all four lanes in its low half, value K + 1 in its high
// half). Shifts are per element, so the two groups' different bit offsets cost nothing extra,
// and the running sums take one add per two groups on their carry chain.
//
// Only this file is compiled for AVX2, through the target pragma below; the headers are
// included before it, so no inline function they define is built with AVX2 instructions.
#include <immintrin.h>

#include <utility>

#include "engine/bitpack/four_lane_dispatch.h"
#include "engine/bitpack/lane_value.h"
#include "engine/bitpack/unpack_block_4x_avx2.h"

#if defined(__clang__)  // clang has no GCC target pragma; this attribute does the same
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace orvalin::bitpack {
namespace {

using detail::Accumulate;

inline __m128i load_group(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
inline __m256i load_two_groups(const std::uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

template <Accumulate Mode>
struct Avx2Decoder {
  // Groups K and K + 1, whose first bits lie in the same word of each lane or in two adjacent
  // words (a width is at most 32 bits). Every load stays inside the 16 × W bytes of the block.
  template <unsigned W, unsigned K>
  static __m256i unpack_pair(const std::uint8_t* input) {
    if constexpr (W == 0) {
      return _mm256_setzero_si256();
    } else if constexpr (W == 32) {
      return load_two_groups(input + 16 * K);
    } else {
      constexpr unsigned bit0 = K * W;
      constexpr unsigned bit1 = (K + 1) * W;
      constexpr std::size_t word0 = bit0 / 32;
      constexpr std::size_t word1 = bit1 / 32;
      constexpr unsigned shift0 = bit0 % 32;
      constexpr unsigned shift1 = bit1 % 32;
      constexpr bool straddle0 = shift0 + W > 32;
      constexpr bool straddle1 = shift1 + W > 32;
      const __m256i words = word0 == word1 ? _mm256_broadcastsi128_si256(load_group(input + 16 * word0))
                                           : load_two_groups(input + 16 * word0);
      __m256i values = _mm256_srlv_epi32(words, _mm256_setr_epi32(shift0, shift0, shift0, shift0, shift1, shift1,
                                                                   shift1, shift1));
      if constexpr (straddle0 || straddle1) {
        // The words after each half's; a half that does not straddle shifts them out whole
        // (a count of 32 gives 0), so what its half holds does not matter.
        __m256i next;
        if constexpr (word0 == word1) {
          next = _mm256_broadcastsi128_si256(load_group(input + 16 * (word0 + 1)));
        } else if constexpr (straddle1) {
          next = load_two_groups(input + 16 * (word0 + 1));
        } else {
          next = _mm256_zextsi128_si256(load_group(input + 16 * (word0 + 1)));
        }
        constexpr int left0 = straddle0 ? 32 - static_cast<int>(shift0) : 32;
        constexpr int left1 = straddle1 ? 32 - static_cast<int>(shift1) : 32;
        values = _mm256_or_si256(values,
                                 _mm256_sllv_epi32(next, _mm256_setr_epi32(left0, left0, left0, left0, left1, left1,
                                                                           left1, left1)));
      }
      return _mm256_and_si256(values, _mm256_set1_epi32(static_cast<int>(detail::kValueMask<W>)));
    }
  }

  template <unsigned W>
  static void decode(const std::uint8_t* input, std::uint32_t initial, std::uint32_t* output) {
    // The last output so far, in all eight elements.
    __m256i carry = _mm256_set1_epi32(static_cast<int>(initial));
    const __m256i last_element = _mm256_set1_epi32(7);
    const auto pair = [&]<unsigned P>() {
      __m256i values = unpack_pair<W, 2 * P>(input);
      if constexpr (Mode == Accumulate::SumPlusOne) values = _mm256_add_epi32(values, _mm256_set1_epi32(1));
      // Running sums inside each group (the byte shifts work within each 128-bit half), then
      // the first group's total added to the second group.
      values = _mm256_add_epi32(values, _mm256_slli_si256(values, 8));
      values = _mm256_add_epi32(values, _mm256_slli_si256(values, 4));
      const __m256i group_totals = _mm256_shuffle_epi32(values, 0xFF);
      values = _mm256_add_epi32(values, _mm256_permute2x128_si256(group_totals, group_totals, 0x08));
      // The pair's total comes off the carry chain, which stays one add per pair.
      const __m256i pair_total = _mm256_permutevar8x32_epi32(values, last_element);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(output + 8 * P), _mm256_add_epi32(values, carry));
      carry = _mm256_add_epi32(carry, pair_total);
    };
    [&]<unsigned... P>(std::integer_sequence<unsigned, P...>) {
      (pair.template operator()<P>(), ...);
    }(std::make_integer_sequence<unsigned, kFourLaneValues / (2 * kLanes)>{});
  }
};

}  // namespace

std::size_t unpack_sorted_block_4x_avx2(std::span<const std::uint8_t> input, std::uint32_t initial,
                                        FourLaneOutput output, std::uint8_t width) {
  return detail::run_four_lane<Avx2Decoder<Accumulate::Sum>>(input, initial, output, width);
}

std::size_t unpack_strict_sorted_block_4x_avx2(std::span<const std::uint8_t> input, std::uint32_t initial,
                                               FourLaneOutput output, std::uint8_t width) {
  return detail::run_four_lane<Avx2Decoder<Accumulate::SumPlusOne>>(input, initial, output, width);
}

}  // namespace orvalin::bitpack

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
