// The AVX2 form of passing key entries. A 256-bit register holds two 16-byte windows of the
// payload. For every position i of a window, taken as the start of a passed entry, the vector
// part finds the entry after it (n = i + 1 + S) and whether that one passes, then follows the
// passes by doubling (three rounds: up to eight entries) to where the run leaves the window or
// stops. The scalar part steps from window to window through those tables: one dependent load
// per window instead of one per entry.
//
// Only the functions marked AVX2_CODE are built for AVX2, through a target attribute that
// GCC and clang both take; no inline function of the headers gets AVX2 instructions.
#include <immintrin.h>

#include <algorithm>

#include "engine/sstable/entry_pass.h"
#include "engine/sstable/key_entry.h"

#define AVX2_CODE __attribute__((target("avx2")))

namespace orvalin {
namespace {

// Table values: below 16, a position of the same window still to step from; kLeaves plus p,
// the run goes on at position p (16 to 31) counted from the window's start; kStops plus i, the
// run stops after the entry at position i of the window. The order inside < leaves < stops
// holds along every run, so a doubling round takes the larger of a value and the one it
// points to; the top bit of both outside kinds makes the shuffle give zero for them.
constexpr std::uint8_t kLeaves = 0x80;
constexpr std::uint8_t kStops = 0xC0;
constexpr int kDoublings = 3;

struct WindowTables {
  alignas(32) std::uint8_t next[32];
  alignas(32) std::uint8_t count[32];  // entries passed on the way
};

// The tables of the windows at `block` and block + 16, for entries starting below
// `relative_limit` (counted from `block`); reads bytes [block, block + 48).
AVX2_CODE
inline void fill_tables(const std::uint8_t* block, std::size_t relative_limit, __m256i matched, WindowTables& tables) {
  const __m256i index = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,  //
                                         0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i escape = _mm256_set1_epi8(static_cast<char>(kKeyEntryEscape));

  const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
  const __m256i ahead = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 16));
  const __m256i suffix = _mm256_and_si256(_mm256_srli_epi16(here, 4), nibble);
  const __m256i length = _mm256_add_epi8(_mm256_and_si256(here, nibble), suffix);
  const __m256i next = _mm256_add_epi8(_mm256_add_epi8(index, one), suffix);  // 1 to 31
  // The header at `next`: in this window below 16, in the 16 bytes after it from 16 on (the
  // shuffle gives zero for the negative indexes of the other half).
  const __m256i beyond = _mm256_cmpgt_epi8(next, _mm256_set1_epi8(15));
  const __m256i next_header = _mm256_blendv_epi8(
      _mm256_shuffle_epi8(here, next), _mm256_shuffle_epi8(ahead, _mm256_sub_epi8(next, _mm256_set1_epi8(16))), beyond);
  const __m256i next_prefix = _mm256_and_si256(next_header, nibble);
  __m256i passes = _mm256_andnot_si256(
      _mm256_cmpeq_epi8(next_header, escape),
      _mm256_andnot_si256(_mm256_cmpgt_epi8(next_prefix, length), _mm256_cmpgt_epi8(next_prefix, matched)));
  if (relative_limit < 48) {
    // Near the limit: the entry at `next` must start below it.
    const __m256i window_offset = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                                   16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16);
    const __m256i limit = _mm256_sub_epi8(_mm256_set1_epi8(static_cast<char>(relative_limit)), window_offset);
    passes = _mm256_and_si256(passes, _mm256_cmpgt_epi8(limit, next));
  }
  const __m256i goes_on = _mm256_or_si256(next, _mm256_and_si256(beyond, _mm256_set1_epi8(static_cast<char>(kLeaves))));
  __m256i to = _mm256_blendv_epi8(_mm256_or_si256(index, _mm256_set1_epi8(static_cast<char>(kStops))), goes_on, passes);
  __m256i count = _mm256_and_si256(passes, one);
  for (int round = 0; round < kDoublings; ++round) {
    // Positions still inside take on the count and value of the position they reached.
    count = _mm256_add_epi8(count, _mm256_shuffle_epi8(count, to));
    to = _mm256_max_epu8(to, _mm256_shuffle_epi8(to, to));
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(tables.next), to);
  _mm256_store_si256(reinterpret_cast<__m256i*>(tables.count), count);
}

}  // namespace

AVX2_CODE
std::size_t pass_entries_avx2(const std::uint8_t* payload, std::size_t limit, std::size_t last, std::size_t matched,
                              std::uint64_t& passed) {
  // A prefix length is at most 15, so a larger `matched` passes nothing, as 15 does.
  const __m256i matched_bytes = _mm256_set1_epi8(static_cast<char>(std::min<std::size_t>(matched, 15)));
  // Two sets of tables: those of the next two windows are filled while the run steps through
  // the current ones, so that a step reads tables stored a while ago rather than waiting for
  // bytes still on their way from the vector store.
  WindowTables tables[2];
  std::size_t current = 0;
  std::size_t block = last;  // last < limit, so block + kEntryPassSlack lies inside the payload
  std::size_t at = 0;        // the current passed entry, counted from `block`: below 16 on entry
  std::uint64_t count = passed;
  fill_tables(payload + block, limit - block, matched_bytes, tables[0]);
  for (;;) {
    // A run reaches the next windows only through an entry that starts below `limit`, so they
    // lie inside the payload whenever they are used.
    if (block + 32 < limit) {
      fill_tables(payload + block + 32, limit - block - 32, matched_bytes,
                  tables[current ^ 1]);
    }
    const WindowTables& step = tables[current];
    // A run enters the pair of windows in the first and mostly leaves each window in one step:
    // two steps with branches a predictor learns, so the tables ahead are filled meanwhile.
    std::size_t to = step.next[at];
    count += step.count[at];
    if (to - (kLeaves + 16) < 16) {
      at = to - kLeaves;
      to = step.next[at];
      count += step.count[at];
      if (to - (kLeaves + 16) < 16) {
        at = to - kLeaves - 16;
        block += 32;
        current ^= 1;
        continue;
      }
    }
    // The run stops here, or is still inside its window after eight entries.
    for (;;) {
      const std::size_t window = at & 16;
      if (to >= kStops) {
        passed = count;
        return block + window + (to - kStops);
      }
      at = window + (to & ~std::size_t{kLeaves});
      if (at >= 32) break;
      to = step.next[at];
      count += step.count[at];
    }
    block += 32;
    at -= 32;
    current ^= 1;
  }
}

}  // namespace orvalin

#undef AVX2_CODE
