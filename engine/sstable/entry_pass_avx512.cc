// The AVX-512 form of passing key entries (with the byte permutes of VBMI): one 512-bit
// register holds a 64-byte window, the header after each position is picked from 80 bytes in
// one permute, and four doubling rounds follow runs of up to sixteen entries. The scalar part
// steps from window to window, mostly once per window, as the AVX2 form does per half.
//
// Only the functions marked AVX512_CODE are built for AVX-512, through a target attribute that
// GCC and clang both take; no inline function of the headers gets AVX-512 instructions.
#include <immintrin.h>

#include <algorithm>
#include <array>

#include "engine/sstable/entry_pass.h"
#include "engine/sstable/key_entry.h"

#define AVX512_CODE __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace orvalin {
namespace {

// Table values: below 64, a position of the window still to step from; kLeaves plus p, the run
// goes on at position p of the next window; kStops plus i, the run stops after the entry at
// position i. The order inside < leaves < stops holds along every run, and both outside kinds
// have bit 6 set, which makes a two-table permute with a zero second table give zero for them:
// a doubling round is a permute and a maximum, with no mask.
constexpr std::uint8_t kLeaves = 0x40;
constexpr std::uint8_t kStops = 0xC0;
constexpr std::size_t kWindow = 64;
constexpr int kDoublings = 4;

struct WindowTables {
  alignas(64) std::uint8_t next[kWindow];
  alignas(64) std::uint8_t count[kWindow];
};

constexpr auto kIndex = [] {
  std::array<std::uint8_t, kWindow> index{};
  for (std::size_t i = 0; i < kWindow; ++i) index[i] = static_cast<std::uint8_t>(i);
  return index;
}();

// The tables of the window at `block`, for entries starting below `relative_limit` (counted
// from `block`); reads bytes [block, block + 80).
AVX512_CODE
inline void fill_tables(const std::uint8_t* block, std::size_t relative_limit, __m512i matched, WindowTables& tables) {
  const __m512i index = _mm512_loadu_si512(kIndex.data());
  const __m512i nibble = _mm512_set1_epi8(0x0F);
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i here = _mm512_loadu_si512(block);
  const __m512i ahead = _mm512_zextsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + kWindow)));
  const __m512i suffix = _mm512_and_si512(_mm512_srli_epi16(here, 4), nibble);
  const __m512i length = _mm512_add_epi8(_mm512_and_si512(here, nibble), suffix);
  const __m512i next = _mm512_add_epi8(_mm512_add_epi8(index, one), suffix);  // 1 to 79
  const __m512i next_header = _mm512_permutex2var_epi8(here, next, ahead);
  const __m512i next_prefix = _mm512_and_si512(next_header, nibble);
  __mmask64 passes = _mm512_cmpneq_epi8_mask(next_header, _mm512_set1_epi8(static_cast<char>(kKeyEntryEscape))) &
                     _mm512_cmple_epu8_mask(next_prefix, length) & _mm512_cmpgt_epu8_mask(next_prefix, matched);
  if (relative_limit < kWindow + 16) {
    passes &= _mm512_cmplt_epu8_mask(next, _mm512_set1_epi8(static_cast<char>(relative_limit)));
  }
  // kLeaves is the window's size: a `next` beyond the window is already its leaving value.
  static_assert(kLeaves == kWindow);
  __m512i to = _mm512_mask_blend_epi8(passes, _mm512_or_si512(index, _mm512_set1_epi8(static_cast<char>(kStops))), next);
  __m512i count = _mm512_maskz_mov_epi8(passes, one);
  const __m512i zero = _mm512_setzero_si512();
  for (int round = 0; round < kDoublings; ++round) {
    // Positions still inside take on the count and value of the position they reached.
    count = _mm512_add_epi8(count, _mm512_permutex2var_epi8(count, to, zero));
    to = _mm512_max_epu8(to, _mm512_permutex2var_epi8(to, to, zero));
  }
  _mm512_store_si512(tables.next, to);
  _mm512_store_si512(tables.count, count);
}

}  // namespace

AVX512_CODE
std::size_t pass_entries_avx512(const std::uint8_t* payload, std::size_t limit, std::size_t last, std::size_t matched,
                                std::uint64_t& passed) {
  const __m512i matched_bytes = _mm512_set1_epi8(static_cast<char>(std::min<std::size_t>(matched, 15)));
  WindowTables tables[2];
  std::size_t current = 0;
  std::size_t block = last;  // last < limit, so block + kEntryPassSlack lies inside the payload
  std::size_t at = 0;        // the current passed entry, counted from `block`
  std::uint64_t count = passed;
  fill_tables(payload + block, limit - block, matched_bytes, tables[0]);
  for (;;) {
    // The next window's tables are filled while the run steps through this one.
    if (block + kWindow < limit) {
      fill_tables(payload + block + kWindow, limit - block - kWindow, matched_bytes, tables[current ^ 1]);
    }
    const WindowTables& step = tables[current];
    std::size_t to = step.next[at];
    count += step.count[at];
    for (;;) {
      if (to >= kStops) {
        passed = count;
        return block + (to - kStops);
      }
      if (to >= kLeaves) break;
      at = to;  // still inside after sixteen entries
      to = step.next[at];
      count += step.count[at];
    }
    at = to - kLeaves;
    block += kWindow;
    current ^= 1;
  }
}

bool entry_pass_avx512_supported() {
  static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vbmi");
  return supported;
}

}  // namespace orvalin

#undef AVX512_CODE
