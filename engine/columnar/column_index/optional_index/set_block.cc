/*
 * Answers rank and select queries on one block straight from its stored bytes, loading
 * little-endian integers as needed. The sparse form binary-searches its sorted rows, and its
 * existence test is that search plus a comparison. The dense form adds a group's stored rank to a
 * popcount of the lower bits in its bitmap; select_from runs that sum backwards. The views hold
 * bare pointers, so the buffer must outlive them.
 */
#include "engine/columnar/column_index/optional_index/set_block.h"

#include <bit>

#include "base/bytes/byte_reader.h"

namespace orvalin {
namespace {

// The position of set bit number `n` (from the lowest, counting from 0); 64 when the word has
// no such bit.
std::uint32_t select_in_word(std::uint64_t word, std::uint32_t n) {
  // Clearing the lowest set bit n times leaves the wanted one lowest: 0b10110 with n = 1 becomes
  // 0b10100, position 2. Stopping at zero bounds the loop when n exceeds the bits present.
  for (std::uint32_t i = 0; i < n && word != 0; ++i) word &= word - 1;
  return static_cast<std::uint32_t>(std::countr_zero(word));
}

std::uint64_t bits_below(std::uint64_t word, std::uint32_t bit) {
  // Bit 0 is handled apart because shifting a 64-bit value by 64 is undefined. Bit 3 shifts by 61
  // and keeps the mask 0b111.
  return bit == 0 ? 0 : word & (~std::uint64_t{0} >> (64 - bit));
}

}  // namespace

std::uint16_t SparseBlockView::row_at(std::uint32_t i) const { return tolvaran::load_u16_le(rows_ + 2 * std::size_t{i}); }

std::uint32_t SparseBlockView::rank(std::uint16_t row) const {
  // Lower bound: the first stored row not below `row`.
  std::uint32_t low = 0;
  std::uint32_t high = num_values_;
  while (low < high) {
    const std::uint32_t mid = low + (high - low) / 2;
    if (row_at(mid) < row) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

std::optional<std::uint32_t> SparseBlockView::rank_if_exists(std::uint16_t row) const {
  const std::uint32_t position = rank(row);
  // The position equals num_values_ when all stored rows are below `row`, so the bound is tested
  // before row_at reads.
  if (position < num_values_ && row_at(position) == row) return position;
  return std::nullopt;
}

std::uint16_t SparseBlockView::select(std::uint32_t rank) const { return row_at(rank); }

std::uint64_t DenseBlockView::bitmap(std::size_t group) const {
  return tolvaran::load_u64_le(groups_ + group * kDenseGroupBytes);
}

std::uint16_t DenseBlockView::group_rank(std::size_t group) const {
  return tolvaran::load_u16_le(groups_ + group * kDenseGroupBytes + 8);
}

std::optional<std::uint16_t> DenseBlockView::rank_if_exists(std::uint16_t row) const {
  const std::size_t group = row / 64;
  const std::uint32_t bit = row % 64;
  const std::uint64_t word = bitmap(group);
  if (((word >> bit) & 1) == 0) return std::nullopt;
  // Row 130 is bit 2 of group 2: the group's rank plus the set bits among its bits 0 and 1.
  return static_cast<std::uint16_t>(group_rank(group) + std::popcount(bits_below(word, bit)));
}

std::uint32_t DenseBlockView::rank(std::uint16_t row) const {
  const std::size_t group = row / 64;
  return group_rank(group) + static_cast<std::uint32_t>(std::popcount(bits_below(bitmap(group), row % 64)));
}

SelectedRow DenseBlockView::select_from(std::uint32_t rank, std::size_t first_group) const {
  // The last group whose rank is at most `rank`: the groups before it hold fewer values.
  std::size_t group = first_group;
  while (group + 1 < kDenseGroupCount && group_rank(group + 1) <= rank) ++group;
  // `first_group` must not start past the answer: its rank has to be at most `rank`, or this
  // subtraction wraps.
  const std::uint32_t in_group = rank - group_rank(group);
  const std::uint32_t bit = select_in_word(bitmap(group), in_group);
  return {static_cast<std::uint32_t>(group * 64 + bit), group};
}

}  // namespace orvalin
