/*
 * Opens and reads columns whose rows are split into blocks of 512, each with its own line and bit
 * width. Opening reads the stats from the front, then finds the block metas from the back through
 * their trailing length, and what lies between is the packed data. The metas store no offsets, so
 * opening derives each one by adding up the sizes of the blocks before it. The row lookup and the
 * range scan use these offsets with no further check, which is why opening tests the last block
 * against the data area.
 */
#include "engine/columnar/column_values/u64_based/blockwise_linear_values.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/bytes/byte_reader.h"
#include "engine/columnar/column_values/u64_based/packed_area.h"
#include "engine/storage/invariant.h"

namespace orvalin::columnar {
namespace {

constexpr std::size_t kMetaLengthBytes = 4;
// The shortest block meta: two one-byte VInt and the width byte. Caps the block table at what
// the metas can describe, whatever row count the stats claim.
constexpr std::size_t kMinBlockMetaBytes = 3;

}  // namespace

// Called by code() once row / 512 reaches the block count: with two blocks, row 1024 is the first
// one refused.
void BlockwiseLinearValues::refuse_row(std::uint32_t row) const {
  invariant_failed(fmt::format("row {} lies past the {} blocks of the column", row, blocks_->size()));
}

void BlockwiseLinearValues::row_ids_in_code_range(std::uint64_t low, std::uint64_t high, RowRange rows,
                                                  std::vector<std::uint32_t>& positions) const {
  // Clamping to num_rows keeps the scan inside the rows that opening checked, even when the
  // caller's range runs further.
  const std::uint32_t end = std::min(rows.end, stats_.num_rows);
  if (low > high || rows.start >= end) return;
  for (std::uint32_t row = rows.start; row < end; ++row) {
    const std::uint64_t value = code(row);
    if (low <= value && value <= high) positions.push_back(row);
  }
}

// Each call consumes one meta, so repeated calls walk the block table in order. The offset stays 0
// here because it depends on the widths of earlier blocks; the opener fills it in.
IoResult<LinearBlock> read_linear_block(OwnedBytes& bytes) {
  auto line = read_value_line(bytes);
  if (!line) return io_failure(std::move(line.error()));
  auto width = read_width_byte(bytes);
  if (!width) return io_failure(std::move(width.error()));
  auto unpacker = read_bit_width(*width);
  if (!unpacker) return io_failure(std::move(unpacker.error()));
  return LinearBlock{*line, *unpacker, 0};
}

IoResult<BlockwiseLinearValues> open_blockwise_linear_values(OwnedBytes bytes) {
  auto stats = read_column_stats(bytes);
  if (!stats) return io_failure(std::move(stats.error()));
  const std::size_t rest = bytes.len();
  if (rest < kMetaLengthBytes) {
    return io_failure(IoError::invalid_data(
        fmt::format("Blockwise linear codec data of {} bytes has no room for its block-meta length", rest)));
  }
  const std::size_t meta_len = tolvaran::load_u32_le(bytes.data() + rest - kMetaLengthBytes);
  // Must precede the subtraction for data_len, which is unsigned and would wrap. With 1000 bytes
  // left and metas of 30, the data takes bytes 0 to 965 and the metas 966 to 995.
  if (meta_len > rest - kMetaLengthBytes) {
    return io_failure(IoError::invalid_data(fmt::format(
        "Blockwise linear block metas of {} bytes exceed the {} bytes before their length", meta_len,
        rest - kMetaLengthBytes)));
  }
  const std::size_t data_len = rest - kMetaLengthBytes - meta_len;
  OwnedBytes data = bytes.slice_to(data_len);
  OwnedBytes metas = bytes.read_owned_bytes_range(data_len, data_len + meta_len);

  const std::uint64_t num_rows = stats->num_rows;
  // Rounds up in 64 bits, so adding 511 cannot wrap near the largest row count: 1000 rows give
  // 1511 / 512 = 2 blocks, and 0 rows give none.
  const std::uint64_t num_blocks = (num_rows + kBlockwiseLinearBlockLen - 1) / kBlockwiseLinearBlockLen;
  auto blocks = std::make_shared<std::vector<LinearBlock>>();
  blocks->reserve(std::min<std::uint64_t>(num_blocks, meta_len / kMinBlockMetaBytes));
  std::uint64_t offset = 0;
  for (std::uint64_t b = 0; b < num_blocks; ++b) {
    auto block = read_linear_block(metas);
    if (!block) return io_failure(std::move(block.error()));
    block->data_offset = offset;
    // Counts a full block even for the last one, whose sum is not used. Widths 3 and 5 give
    // offsets 0 and 192, as 512 values of 3 bits take 192 bytes.
    offset += packed_bytes_needed(kBlockwiseLinearBlockLen, block->unpacker.num_bits());
    blocks->push_back(*block);
  }
  // Every block but the last is full; the last must fit what is left of the data area, so no
  // row below num_rows reads past it.
  if (!blocks->empty()) {
    const LinearBlock& last = blocks->back();
    // With 1000 rows the last block holds 1000 − 512 = 488; at width 5 it needs 305 bytes, not the
    // 320 of a full block.
    const std::uint64_t last_rows = num_rows - (num_blocks - 1) * kBlockwiseLinearBlockLen;
    // Tested first because data_len − data_offset below is unsigned and would wrap to a huge area
    // that passes the check.
    if (last.data_offset > data_len) {
      return io_failure(IoError::invalid_data(fmt::format(
          "Blockwise linear block {} starts at byte {} of a data area of {} bytes", num_blocks - 1, last.data_offset,
          data_len)));
    }
    if (auto fits = check_packed_area(data_len - last.data_offset, last_rows, last.unpacker); !fits) {
      return io_failure(std::move(fits.error()));
    }
  }
  return BlockwiseLinearValues(std::move(blocks), std::move(data), *stats);
}

}  // namespace orvalin::columnar
