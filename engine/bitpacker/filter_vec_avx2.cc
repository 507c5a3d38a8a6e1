// The eight-lane filter. Only the functions here are compiled for AVX2, through their target
// attribute; the rest of the engine is not, and filter_vec calls them only after the processor
// has reported AVX2.
#include <immintrin.h>

#include <array>
#include <bit>

#include "engine/bitpacker/filter_vec.h"

namespace orvalin::bitpacker {
namespace {

// Entry m lists the positions of the set bits of m in ascending order, then zeros: the
// permutation that moves the in-range lanes of a group to its front.
constexpr std::array<std::array<std::uint32_t, 8>, 256> make_compaction_table() {
  std::array<std::array<std::uint32_t, 8>, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned next = 0;
    for (unsigned lane = 0; lane < 8; ++lane) {
      if (mask & (1u << lane)) table[mask][next++] = lane;
    }
  }
  return table;
}

alignas(32) constexpr auto kCompactionTable = make_compaction_table();

}  // namespace

__attribute__((target("avx2"))) std::size_t filter_vec_avx2(std::span<std::uint32_t> values,
                                                             std::uint32_t first_row, std::uint32_t low,
                                                             std::uint32_t high) {
  // Flipping the top bit makes the signed comparisons of AVX2 order the values as unsigned.
  const __m256i flip = _mm256_set1_epi32(static_cast<int>(0x80000000u));
  const __m256i low_flipped = _mm256_xor_si256(_mm256_set1_epi32(static_cast<int>(low)), flip);
  const __m256i high_flipped = _mm256_xor_si256(_mm256_set1_epi32(static_cast<int>(high)), flip);
  const __m256i eight = _mm256_set1_epi32(8);
  __m256i rows = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(first_row)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));

  std::uint32_t* const slots = values.data();
  const std::size_t groups = values.size() / 8;
  std::size_t count = 0;
  for (std::size_t group = 0; group < groups; ++group) {
    const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(slots + 8 * group));
    const __m256i value = _mm256_xor_si256(loaded, flip);
    const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(value, high_flipped), _mm256_cmpgt_epi32(low_flipped, value));
    const unsigned inside = ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(outside))) & 0xFFu;
    const __m256i order = _mm256_load_si256(reinterpret_cast<const __m256i*>(kCompactionTable[inside].data()));
    // The 8 lanes stored at slot count end at most at the end of the group just loaded.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(slots + count), _mm256_permutevar8x32_epi32(rows, order));
    count += static_cast<std::size_t>(std::popcount(inside));
    rows = _mm256_add_epi32(rows, eight);
  }
  return filter_vec_scalar_from(values, first_row, low, high, groups * 8, count);
}

}  // namespace orvalin::bitpacker
