/*
 * Opens the version-3 index by cutting its body into FST, group metas and packed entries, then
 * decodes single block addresses on demand. An address lookup splits the block number into a group
 * and a place in it, reads that group's meta and corrects a straight-line estimate with bit-packed
 * deviations. The ordinal search runs on top of these lookups, first over groups and then inside
 * one. Since little is checked at opening, damage in metas or entries surfaces as an error or an
 * empty result at lookup.
 */
#include "engine/sstable/sstable_index_v3.h"

#include <cstring>

#include "engine/sstable/sstable_error.h"

namespace orvalin {
namespace {

// The `width`-bit value at bit `bit` of the area: the 64-bit little-endian word at byte bit / 8,
// shifted by bit % 8, with bytes past the area's end read as zero.
std::uint64_t read_packed(tolvaran::Bytes area, std::uint64_t bit, std::uint8_t width) {
  // For bit 19 and width 5 this loads the word at byte 2, shifts it by 3 and keeps the low five
  // bits. The shift can cost seven bits, so a word still holds any value of up to 56 bits.
  const std::uint64_t byte = bit / 8;
  std::uint64_t word = 0;
  if (byte + 8 <= area.size()) {
    word = tolvaran::load_u64_le(area.data() + byte);
  } else if (byte < area.size()) {
    std::uint8_t padded[8] = {};
    std::memcpy(padded, area.data() + byte, area.size() - byte);
    word = tolvaran::load_u64_le(padded);
  }
  return (word >> (bit % 8)) & ((std::uint64_t{1} << width) - 1);
}

// Must run before a bias is computed: width 0 would turn the shift by width - 1 into an invalid
// one.
std::optional<IoError> check_width(std::uint8_t width) {
  if (width == 0) return sstable_corruption();
  if (width > kMaxPackedWidth) return IoError::invalid_data("assertion failed: num_bits <= 56");
  return std::nullopt;
}

}  // namespace

BlockGroupMeta BlockGroupMeta::read(const std::uint8_t* bytes) {
  BlockGroupMeta meta;
  meta.entries_offset = tolvaran::load_u64_le(bytes);
  meta.reference_start = tolvaran::load_u64_le(bytes + 8);
  meta.reference_first_ordinal = tolvaran::load_u64_le(bytes + 16);
  meta.range_slope = tolvaran::load_u32_le(bytes + 24);
  meta.ordinal_slope = tolvaran::load_u32_le(bytes + 28);
  // The ordinal width is stored before the range width, the reverse of the order of the values in
  // a packed entry.
  meta.ordinal_width = bytes[32];
  meta.range_width = bytes[33];
  meta.last_block = tolvaran::load_u16_le(bytes + 34);
  return meta;
}

IoResult<SSTableIndexV3> load_sstable_index_v3(OwnedBytes body, std::uint64_t fst_length) {
  if (fst_length > body.len()) return sstable_corruption_failure();
  auto [fst_bytes, rest] = body.split(static_cast<std::size_t>(fst_length));
  auto fst = open_fst(std::move(fst_bytes));
  if (!fst) return sstable_corruption_failure();
  const auto metas_length = tolvaran::read_u64_le(rest.as_slice(), 0);
  // The failed read has to be tested first: with fewer than 8 bytes left, the subtraction would
  // wrap to a huge length.
  if (!metas_length || *metas_length > rest.len() - 8) return sstable_corruption_failure();
  auto [metas, entries] = rest.slice_from(8).split(static_cast<std::size_t>(*metas_length));
  return SSTableIndexV3{std::make_shared<const FstMap>(std::move(*fst)),
                        BlockAddrStore(std::move(metas), std::move(entries))};
}

IoResult<std::optional<BlockAddress>> decode_block_addr(const BlockGroupMeta& meta, tolvaran::Bytes entries,
                                                        std::uint64_t i) {
  if (i > meta.last_block) return std::nullopt;
  const std::uint8_t wr = meta.range_width;
  const std::uint8_t wo = meta.ordinal_width;
  if (auto bad = check_width(wr)) return io_failure(std::move(*bad));
  // The bias lets an unsigned field hold negative deviations: at width 8 it is 128, so a stored
  // 130 means +2 and 120 means -8.
  const std::uint64_t range_bias = std::uint64_t{1} << (wr - 1);
  // All arithmetic below wraps modulo 2^64, as the writer's did.
  if (i == 0) {
    // Only the end needs a packed value here. With start 1000, slope 400, stored 130 and bias 128,
    // the block ends at 1402.
    const std::uint64_t end = meta.reference_start + meta.range_slope + read_packed(entries, 0, wr) - range_bias;
    return BlockAddress{meta.reference_start, end, meta.reference_first_ordinal};
  }
  if (auto bad = check_width(wo)) return io_failure(std::move(*bad));
  const std::uint64_t entry_bits = std::uint64_t{wr} + wo;
  // Block i needs entry i only up to its range value, so the ordinal bits there are not demanded.
  // With widths 8 and 4, block 2 needs (24 + 8 + 7) / 8 = 4 bytes.
  if (entries.size() < (i * entry_bits + wr + 7) / 8) return std::nullopt;
  const std::uint64_t ordinal_bias = std::uint64_t{1} << (wo - 1);
  const std::uint64_t previous = (i - 1) * entry_bits;
  // Entry i - 1 holds both the end of block i - 1, which is the start of block i, and block i's
  // first ordinal. With widths 8 and 4, block 2 takes its start from bit 12, its ordinal from bit
  // 20 and its end from bit 24.
  const std::uint64_t start =
      meta.reference_start + i * meta.range_slope + read_packed(entries, previous, wr) - range_bias;
  const std::uint64_t end =
      meta.reference_start + (i + 1) * meta.range_slope + read_packed(entries, i * entry_bits, wr) - range_bias;
  const std::uint64_t first_ordinal = meta.reference_first_ordinal + i * meta.ordinal_slope +
                                      read_packed(entries, previous + wr, wo) - ordinal_bias;
  return BlockAddress{start, end, first_ordinal};
}

IoResult<std::optional<BlockAddress>> get_block_addr(const BlockAddrStore& store, std::uint64_t block) {
  const std::uint64_t group = block / kBlocksPerGroup;
  const tolvaran::Bytes metas = store.group_metas().as_slice();
  const tolvaran::Bytes area = store.packed_entries().as_slice();
  // group < 2^57, so the product cannot overflow.
  if (!tolvaran::range_fits(group * kBlockGroupMetaSize, kBlockGroupMetaSize, metas.size())) return std::nullopt;
  // Block 300 belongs to group 2, whose meta starts at byte 72, and is number 44 within it.
  const BlockGroupMeta meta = BlockGroupMeta::read(metas.data() + group * kBlockGroupMetaSize);
  if (meta.entries_offset > area.size()) return std::nullopt;
  return decode_block_addr(meta, area.subspan(static_cast<std::size_t>(meta.entries_offset)),
                           block % kBlocksPerGroup);
}

IoResult<std::uint64_t> find_v3_block_of_ordinal(const BlockAddrStore& store, std::uint64_t ordinal) {
  const auto first_of_block = [&](std::uint64_t block) -> IoResult<std::uint64_t> {
    auto address = get_block_addr(store, block);
    if (!address) return io_failure(std::move(address.error()));
    // The searches probe blocks the metas claim to hold, so an absent address counts as damage
    // here, not as the end of the data.
    if (!*address) return sstable_corruption_failure();
    return (*address)->first_ordinal;
  };
  // The last group whose reference ordinal is at most the ordinal.
  std::uint64_t low = 0;
  std::uint64_t high = store.group_count();
  // Group 0 is not probed, so it remains the answer when the ordinal lies below every probed
  // group.
  while (high - low > 1) {
    const std::uint64_t mid = low + (high - low) / 2;
    auto first = first_of_block(mid * kBlocksPerGroup);
    if (!first) return first;
    if (*first == ordinal) return mid * kBlocksPerGroup;
    if (*first < ordinal) {
      low = mid;
    } else {
      high = mid;
    }
  }
  // Then the last block of that group whose first ordinal is at most the ordinal.
  const std::uint64_t group = low;
  // With no groups the loop above does not run and low stays 0, so this test must come before the
  // meta is read.
  if (store.group_count() == 0) return sstable_corruption_failure();
  const BlockGroupMeta meta = BlockGroupMeta::read(store.group_metas().data() + group * kBlockGroupMetaSize);
  std::uint64_t first_block = 0;
  std::uint64_t past_block = std::uint64_t{meta.last_block} + 1;
  // The range is half open and its first block is the best candidate so far. In group 1 with first
  // ordinals 500, 520 and 560, ordinal 530 accepts block 1, rejects block 2 and returns 129.
  while (past_block - first_block > 1) {
    const std::uint64_t mid = first_block + (past_block - first_block) / 2;
    auto first = first_of_block(group * kBlocksPerGroup + mid);
    if (!first) return first;
    if (*first <= ordinal) {
      first_block = mid;
    } else {
      past_block = mid;
    }
  }
  return group * kBlocksPerGroup + first_block;
}

}  // namespace orvalin
