#pragma once
// BlockwiseLinear codec: rows in blocks of 512, each with its own line and width. After the
// stats come the packed data of all blocks, the block metas (VInt slope, VInt intercept, width
// byte per block) and the metas' byte length as a little-endian u32. The code of row r is
// min_value + gcd × (line_b(x) + P_b(x)) with b = r / 512 and x = r mod 512.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/bitpacker/bit_unpacker.h"
#include "engine/columnar/column_values/column_values.h"
#include "engine/columnar/column_values/u64_based/column_stats.h"
#include "engine/columnar/column_values/u64_based/value_line.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin::columnar {

inline constexpr std::uint32_t kBlockwiseLinearBlockLen = 512;
inline constexpr unsigned kBlockwiseLinearBlockShift = 9;

struct LinearBlock {
  ValueLine line;
  bitpacker::BitUnpacker unpacker;
  // Where the block's packed values start in the data area: 64 × the widths of the blocks
  // before it, as 512 values of width w fill 64 × w bytes.
  std::uint64_t data_offset = 0;
};

class BlockwiseLinearValues {
 public:
  BlockwiseLinearValues(std::shared_ptr<const std::vector<LinearBlock>> blocks, OwnedBytes data, ColumnStats stats)
      : blocks_(std::move(blocks)), data_(std::move(data)), stats_(stats) {}

  std::uint64_t code(std::uint32_t row) const {
    const std::uint32_t b = row >> kBlockwiseLinearBlockShift;
    if (b >= blocks_->size()) refuse_row(row);
    const LinearBlock& block = (*blocks_)[b];
    const std::uint32_t x = row & (kBlockwiseLinearBlockLen - 1);
    const auto area = data_.as_slice().subspan(block.data_offset);
    return stats_.min_value + stats_.gcd * (block.line.eval(x) + block.unpacker.unpack_value(x, area));
  }
  // Appends the rows of `rows` below num_rows whose code lies in [low, high].
  void row_ids_in_code_range(std::uint64_t low, std::uint64_t high, RowRange rows,
                             std::vector<std::uint32_t>& positions) const;
  const ColumnStats& stats() const { return stats_; }

 private:
  // A row past the last block: an invariant failure, never a read outside the block table.
  [[noreturn]] void refuse_row(std::uint32_t row) const;

  std::shared_ptr<const std::vector<LinearBlock>> blocks_;
  OwnedBytes data_;
  ColumnStats stats_;
};

// One block meta from the front of `bytes`: a line and a width byte.
IoResult<LinearBlock> read_linear_block(OwnedBytes& bytes);

// Opens the codec data that follows the codec byte.
IoResult<BlockwiseLinearValues> open_blockwise_linear_values(OwnedBytes bytes);

}  // namespace orvalin::columnar
