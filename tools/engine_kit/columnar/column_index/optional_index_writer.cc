/*
 * Serialises the docs that have a value into blocks of 65536 rows, in one pass over the ascending
 * list. The output is the row count as a VInt, the blocks' bytes, a 4-byte meta per block that
 * holds a doc, and a 2-byte count of metas. Blocks without docs leave no trace, so each meta names
 * its block.
 */
#include "tools/engine_kit/columnar/column_index/optional_index_writer.h"

#include <bit>
#include <cstddef>

#include "engine/storage/vint.h"

namespace orvalin::kit {
namespace {

constexpr std::uint32_t kRowsPerBlock = 65536;
// The size at which both forms cost the same: 5120 × 2 bytes = 1024 groups × (8 + 2) bytes =
// 10240.
constexpr std::size_t kDenseMinValues = 5120;
constexpr std::size_t kGroups = 1024;

void append_le(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void append_block(std::vector<std::uint8_t>& out, const std::vector<std::uint16_t>& rows) {
  if (rows.size() < kDenseMinValues) {
    for (const std::uint16_t row : rows) append_le(out, row, 2);
    return;
  }
  std::vector<std::uint64_t> bitmaps(kGroups, 0);
  for (const std::uint16_t row : rows) bitmaps[row / 64] |= std::uint64_t{1} << (row % 64);
  // Counts the values before the group; at most 65472 before the last one, so it fits 2 bytes.
  std::uint32_t rank = 0;
  for (const std::uint64_t bitmap : bitmaps) {
    append_le(out, bitmap, 8);
    append_le(out, rank, 2);
    rank += static_cast<std::uint32_t>(std::popcount(bitmap));
  }
}

}  // namespace

std::vector<std::uint8_t> write_optional_index(std::uint32_t num_rows, const std::vector<std::uint32_t>& docs) {
  std::vector<std::uint8_t> out;
  append_vint(out, num_rows);
  std::vector<std::uint32_t> metas;
  std::size_t i = 0;
  while (i < docs.size()) {
    const std::uint32_t block = docs[i] / kRowsPerBlock;
    std::vector<std::uint16_t> rows;
    for (; i < docs.size() && docs[i] / kRowsPerBlock == block; ++i) {
      rows.push_back(static_cast<std::uint16_t>(docs[i] % kRowsPerBlock));
    }
    append_block(out, rows);
    // The count is stored less one because a full block's 65536 would not fit 16 bits; docs[i]
    // opened the block, so it holds at least one row.
    metas.push_back(block | (static_cast<std::uint32_t>(rows.size() - 1) << 16));
  }
  for (const std::uint32_t meta : metas) append_le(out, meta, 4);
  append_le(out, metas.size(), 2);
  return out;
}

}  // namespace orvalin::kit
