#pragma once
// Term infos are stored in blocks of 256 terms by ordinal. A block's first term is held whole
// in its 39-byte meta; each further term is a bit-packed entry of offsets relative to the first
// term, and a trailing pair gives where the last term's postings and positions end:
//
//   meta: data_offset u64 | doc_freq u32 | postings start u64, length u32 |
//         positions start u64, length u32 | widths of postings, positions, doc_freq (u8 each)
//   bits (from data_offset, least significant first): entry e = term e + 1 at bit e * m,
//         m = the three widths summed; then the trailing pair at bit (n - 1) * m.
#include <cstdint>

#include "base/bytes/byte_reader.h"
#include "engine/termdict/dictionary_corruption.h"
#include "engine/termdict/term_info.h"

namespace orvalin {

inline constexpr std::uint64_t kTermInfoBlockSize = 256;
inline constexpr std::uint64_t kTermInfoBlockMetaSize = 39;
inline constexpr std::uint8_t kTermInfoMaxBits = 56;  // a field fits one 8-byte read at any bit

struct TermInfoBlockMeta {
  std::uint64_t data_offset = 0;
  TermInfo first;
  std::uint8_t postings_num_bits = 0;
  std::uint8_t positions_num_bits = 0;
  std::uint8_t doc_freq_num_bits = 0;
};

// The info of `ordinal` from a store's block metas and packed entries. Ordinals at or beyond
// the term count, metas or bits beyond their bytes, widths over 56 and ranges that overflow or
// end before they start are errors.
DictResult<TermInfo> read_term_info(tolvaran::Bytes block_metas, tolvaran::Bytes packed, std::uint64_t term_count,
                                    std::uint64_t ordinal);

}  // namespace orvalin
