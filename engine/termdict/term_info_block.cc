/*
 * Decodes one term's info straight from the stored bytes, without unpacking the rest of its block.
 * The ordinal picks a block meta; the block's first term is answered from that meta alone, while a
 * later term takes five bit fields: its two starts, its document frequency, and the two starts of
 * the entry after it, which serve as its ends. Offsets become absolute when they are added, with
 * overflow checks, to the first term's starts. Each failed check returns a corruption error
 * instead of a partial result.
 */
#include "engine/termdict/term_info_block.h"

#include <cstring>

namespace orvalin {
namespace {

// Does no bounds check of its own: the caller must have made sure that a whole meta lies at `p`.
TermInfoBlockMeta decode_meta(const std::uint8_t* p) {
  TermInfoBlockMeta meta;
  meta.data_offset = tolvaran::load_u64_le(p);
  meta.first.doc_freq = tolvaran::load_u32_le(p + 8);
  meta.first.postings_bytes.start = tolvaran::load_u64_le(p + 12);
  meta.first.postings_bytes.end = tolvaran::load_u32_le(p + 20);  // a length until checked
  meta.first.positions_bytes.start = tolvaran::load_u64_le(p + 24);
  meta.first.positions_bytes.end = tolvaran::load_u32_le(p + 32);
  meta.postings_num_bits = p[37];
  meta.positions_num_bits = p[38];
  // The document frequency's width is the first of the three width bytes, although its field comes
  // last within an entry.
  meta.doc_freq_num_bits = p[36];
  return meta;
}

// The `width`-bit field at bit `bit` of the block's bits, which start at byte `data_offset` of
// `packed`. Bytes past the end of `packed` within the 8-byte read count as 0, but the field's
// own bits must lie inside it.
DictResult<std::uint64_t> read_bits(tolvaran::Bytes packed, std::uint64_t data_offset, std::uint64_t bit,
                                    unsigned width) {
  // A width of 0 means that no bits are stored and the value is 0. Returning before the range
  // check lets such a field pass even where no packed bytes follow.
  if (width == 0) return 0;
  const auto first_byte = tolvaran::checked_add(data_offset, bit / 8);
  // Bytes that the field touches, rounded up: bit 13 with width 7 gives (5 + 7 + 7) / 8 = 2. The
  // worst case, shift 7 with width 56, gives 8, so one word is always enough.
  const std::uint64_t needed = (bit % 8 + width + 7) / 8;
  if (!first_byte || !tolvaran::range_fits(*first_byte, needed, packed.size())) {
    return dictionary_corruption("term-info bits lie beyond the packed entries");
  }
  std::uint64_t word;
  if (packed.size() - *first_byte >= 8) {
    word = tolvaran::load_u64_le(packed.data() + *first_byte);
  } else {
    // A full load here would run past the end of `packed`, so the remaining bytes are copied into
    // a zeroed word first.
    std::uint8_t tail[8] = {};
    std::memcpy(tail, packed.data() + *first_byte, packed.size() - *first_byte);
    word = tolvaran::load_u64_le(tail);
  }
  const std::uint64_t value = word >> (bit % 8);
  // The mask needs a width below 64, since a shift by 64 is undefined; the caller's limit of 56
  // ensures it.
  return value & ((std::uint64_t{1} << width) - 1);
}

// Makes both ends absolute. Equal ends are accepted and give an empty range.
DictResult<ByteRange> offset_range(std::uint64_t base, std::uint64_t start, std::uint64_t end) {
  const auto absolute_start = tolvaran::checked_add(base, start);
  const auto absolute_end = tolvaran::checked_add(base, end);
  if (!absolute_start || !absolute_end) return dictionary_corruption("term-info byte range overflows");
  if (*absolute_end < *absolute_start) return dictionary_corruption("term-info byte range ends before it starts");
  return ByteRange{*absolute_start, *absolute_end};
}

}  // namespace

DictResult<TermInfo> read_term_info(tolvaran::Bytes block_metas, tolvaran::Bytes packed, std::uint64_t term_count,
                                    std::uint64_t ordinal) {
  if (ordinal >= term_count) return dictionary_corruption("term ordinal at or beyond the term count");
  // Ordinal 600, for example, is term 88 of block 2, whose meta starts at byte 78.
  const std::uint64_t block = ordinal / kTermInfoBlockSize;
  const std::uint64_t k = ordinal % kTermInfoBlockSize;
  const auto meta_offset = tolvaran::checked_mul(block, kTermInfoBlockMetaSize);
  if (!meta_offset || !tolvaran::range_fits(*meta_offset, kTermInfoBlockMetaSize, block_metas.size())) {
    return dictionary_corruption("Failed to deserialize terminfoblockmeta");
  }
  const TermInfoBlockMeta meta = decode_meta(block_metas.data() + *meta_offset);
  if (k == 0) {
    TermInfo info;
    info.doc_freq = meta.first.doc_freq;
    // The meta holds a length in `end`, so adding it to the start gives the absolute end.
    const auto postings = offset_range(meta.first.postings_bytes.start, 0, meta.first.postings_bytes.end);
    const auto positions = offset_range(meta.first.positions_bytes.start, 0, meta.first.positions_bytes.end);
    if (!postings) return std::unexpected(postings.error());
    if (!positions) return std::unexpected(positions.error());
    info.postings_bytes = *postings;
    info.positions_bytes = *positions;
    return info;
  }
  const unsigned pb = meta.postings_num_bits;
  const unsigned qb = meta.positions_num_bits;
  const unsigned db = meta.doc_freq_num_bits;
  // Must come before the reads, because read_bits relies on this limit for its shift and its
  // single 8-byte word.
  if (pb > kTermInfoMaxBits || qb > kTermInfoMaxBits || db > kTermInfoMaxBits) {
    return dictionary_corruption("assertion failed: num_bits <= 56");
  }
  // With widths 10, 8 and 4, m is 22. Term k = 3 then has its postings start at bit 44, positions
  // start at 54 and document frequency at 62; its ends are read at bits 66 and 76.
  const std::uint64_t m = pb + qb + db;
  const std::uint64_t entry = (k - 1) * m;  // the term's own entry
  const std::uint64_t next = k * m;         // the next entry, or the trailing pair
  const auto postings_start = read_bits(packed, meta.data_offset, entry, pb);
  const auto postings_end = read_bits(packed, meta.data_offset, next, pb);
  const auto positions_start = read_bits(packed, meta.data_offset, entry + pb, qb);
  const auto positions_end = read_bits(packed, meta.data_offset, next + pb, qb);
  const auto doc_freq = read_bits(packed, meta.data_offset, entry + pb + qb, db);
  // All five results are tested before any is dereferenced below.
  for (const auto* field : {&postings_start, &postings_end, &positions_start, &positions_end, &doc_freq}) {
    if (!*field) return std::unexpected(field->error());
  }
  const auto postings = offset_range(meta.first.postings_bytes.start, *postings_start, *postings_end);
  const auto positions = offset_range(meta.first.positions_bytes.start, *positions_start, *positions_end);
  if (!postings) return std::unexpected(postings.error());
  if (!positions) return std::unexpected(positions.error());
  // A width of up to 56 bits can hold more than the 32-bit field takes, and the cast would
  // silently drop the upper bits.
  if (*doc_freq > UINT32_MAX) return dictionary_corruption("term-info document frequency exceeds 32 bits");
  return TermInfo{static_cast<std::uint32_t>(*doc_freq), *postings, *positions};
}

}  // namespace orvalin
