/*
 * Turns the stored block metas into a table with one entry per block of rows, then uses it to
 * translate between docs and value rows. Opening reads the counts at the end of the bytes, places
 * each block's data by adding up the sizes before it, and checks those places without looking
 * inside the blocks. A lookup picks the block from the table, lets the dense or sparse view answer
 * within the block, and adds or subtracts the number of values before it. The table and the block
 * data are shared between copies and not changed after opening.
 */
#include "engine/columnar/column_index/optional_index/optional_index.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/bytes/byte_reader.h"
#include "engine/columnar/column_index/optional_index/set_block.h"
#include "engine/storage/invariant.h"
#include "engine/storage/vint.h"

namespace orvalin {
namespace {

inline constexpr std::size_t kBlockCountBytes = 2;
inline constexpr std::size_t kBlockMetaBytes = 4;

// Neither kind nor size is stored. Both follow from the number of values, so this must agree with
// how the blocks were laid out, or the offsets of all later blocks shift.
std::size_t stored_block_bytes(SetBlockKind kind, std::uint32_t num_values) {
  return kind == SetBlockKind::Dense ? kDenseBlockBytes : sparse_block_bytes(num_values);
}

// A stored block that is still kept, with its exact number of values (a full dense block's
// 65,536 does not fit the stored u16).
struct StoredBlock {
  std::uint32_t block = 0;
  std::uint32_t count = 0;
  SetBlockKind kind = SetBlockKind::Sparse;
  std::uint64_t byte_offset = 0;
};

}  // namespace

IoResult<OptionalIndex> open_optional_index(OwnedBytes bytes) {
  if (bytes.len() < kBlockCountBytes) {
    return io_failure(IoError::invalid_data(
        fmt::format("optional index of {} bytes has no room for its 2-byte block count", bytes.len())));
  }
  const std::size_t body_len = bytes.len() - kBlockCountBytes;
  const std::uint16_t stored_metas = tolvaran::load_u16_le(bytes.data() + body_len);
  std::size_t data_start = 0;
  // Moves `data_start` past the row count, to where the block data begins. The slice leaves out
  // the block count, so the read cannot run into it.
  auto num_rows_read = read_vint(bytes.as_slice().first(body_len), data_start);
  if (!num_rows_read) return io_failure(std::move(num_rows_read.error()));
  const auto num_rows = static_cast<std::uint32_t>(*num_rows_read);
  const std::size_t metas_len = kBlockMetaBytes * stored_metas;
  // Must come before `data_len` is computed: the lengths are unsigned, and the subtraction would
  // wrap if the metas did not fit.
  if (metas_len > body_len - data_start) {
    return io_failure(IoError::invalid_data(fmt::format(
        "optional index of {} bytes cannot hold its {} block metas after its row count", bytes.len(), stored_metas)));
  }
  const std::size_t data_len = body_len - data_start - metas_len;
  const std::uint8_t* stored = bytes.data() + data_start + data_len;

  // The stored metas, in order. A meta for a block at or below an earlier one drops that earlier
  // block and every block after it; the bytes of the dropped blocks still precede the later
  // blocks' data.
  std::vector<StoredBlock> kept;
  std::uint64_t byte_offset = 0;
  for (std::size_t i = 0; i < stored_metas; ++i) {
    const std::uint32_t word = tolvaran::load_u32_le(stored + kBlockMetaBytes * i);
    // The high half is the count minus one, so a full block fits: 0xFFFF0003 is block 3 with
    // 65,536 values.
    const StoredBlock next{word & 0xFFFF, (word >> 16) + 1,
                           (word >> 16) + 1 >= kDenseBlockMinValues ? SetBlockKind::Dense : SetBlockKind::Sparse,
                           byte_offset};
    while (!kept.empty() && kept.back().block >= next.block) kept.pop_back();
    kept.push_back(next);
    // Advances for dropped blocks too. Metas for blocks 0, 4, 2 keep 0 and 2, and the data of
    // block 2 starts after that of both 0 and 4.
    byte_offset += stored_block_bytes(next.kind, next.count);
  }

  // One meta per block of the rows, blocks without a kept meta empty. Value rows are numbered over
  // the kept blocks alone: a dropped block's values belong to no doc.
  const std::size_t block_count = (std::uint64_t{num_rows} + kRowsPerSetBlock - 1) / kRowsPerSetBlock;
  // The block count is rounded up, so 65,537 rows make 2 blocks and 0 rows make none.
  std::vector<SetBlockMeta> metas;
  metas.reserve(block_count);
  std::uint64_t values = 0;
  for (const StoredBlock& block : kept) {
    // Kept blocks ascend, so the first one beyond the rows ends the loop; it and its successors
    // are neither range-checked nor counted.
    if (block.block >= block_count) break;
    const std::size_t size = stored_block_bytes(block.kind, block.count);
    // Lookups later pass the views a bare pointer from block_bytes, without the length of the
    // block data, so a block's extent has to be checked here.
    if (!tolvaran::range_fits(block.byte_offset, size, data_len)) {
      return io_failure(IoError::invalid_data(
          fmt::format("block {} of the optional index needs bytes {} to {}, past its {} bytes of block data",
                      block.block, block.byte_offset, block.byte_offset + size, data_len)));
    }
    const auto offset = static_cast<std::uint32_t>(block.byte_offset);
    // Fills the gap with empty blocks so that an entry's place in the table is its block number.
    // They carry the running count because rank_of_doc returns it for docs inside them.
    metas.resize(block.block, SetBlockMeta{SetBlockKind::Sparse, 0, static_cast<std::uint32_t>(values), offset});
    metas.push_back(SetBlockMeta{block.kind, static_cast<std::uint16_t>(block.count), static_cast<std::uint32_t>(values),
                                 offset});
    values += block.count;
    // Checked after each block, which also keeps the running count within the 32 bits it is
    // narrowed to above and below.
    if (values > num_rows) {
      return io_failure(IoError::invalid_data(
          fmt::format("optional index of {} rows holds at least {} values", num_rows, values)));
    }
  }
  // Blocks after the last kept one hold the total, so block_of_value_row does not pick them for a
  // valid value row.
  metas.resize(block_count,
               SetBlockMeta{SetBlockKind::Sparse, 0, static_cast<std::uint32_t>(values), static_cast<std::uint32_t>(byte_offset)});

  return OptionalIndex(bytes.read_owned_bytes_range(data_start, data_start + data_len),
                       std::make_shared<const std::vector<SetBlockMeta>>(std::move(metas)), num_rows,
                       static_cast<std::uint32_t>(values));
}

// With 40 values before block 1, doc 65,546 is row 10 of that block; if it holds the block's third
// value, its rank is 2 and its value row 42.
std::optional<std::uint32_t> OptionalIndex::value_row_of_doc(std::uint32_t doc) const {
  const std::size_t block = doc / kRowsPerSetBlock;
  if (block >= block_metas_->size()) return std::nullopt;
  const SetBlockMeta& meta = (*block_metas_)[block];
  const auto row = static_cast<std::uint16_t>(doc % kRowsPerSetBlock);
  // The kind is tested before `num_vals`, because a full dense block reads 0 there and would pass
  // for an empty one.
  if (meta.kind == SetBlockKind::Dense) {
    const auto rank = DenseBlockView(block_bytes(meta)).rank_if_exists(row);
    if (!rank) return std::nullopt;
    // Damaged group ranks must not point past the values.
    const std::uint64_t value_row = std::uint64_t{meta.non_null_rows_before_block} + *rank;
    if (value_row >= num_non_null_rows_) return std::nullopt;
    return static_cast<std::uint32_t>(value_row);
  }
  if (meta.num_vals == 0) return std::nullopt;
  const auto rank = SparseBlockView(block_bytes(meta), meta.num_vals).rank_if_exists(row);
  if (!rank) return std::nullopt;
  return meta.non_null_rows_before_block + *rank;
}

// Counts the docs before `doc` whether or not `doc` itself has a value, so it suits both ends of a
// half-open range.
std::uint32_t OptionalIndex::rank_of_doc(std::uint32_t doc) const {
  // A range end may equal the number of rows, for which the table may have no block.
  if (doc >= num_rows_) return num_non_null_rows_;
  const SetBlockMeta& meta = (*block_metas_)[doc / kRowsPerSetBlock];
  const auto row = static_cast<std::uint16_t>(doc % kRowsPerSetBlock);
  if (meta.kind == SetBlockKind::Dense) {
    const std::uint64_t rank = std::uint64_t{meta.non_null_rows_before_block} + DenseBlockView(block_bytes(meta)).rank(row);
    // Capped like the value rows, so that a wrong rank inside a block cannot exceed the total.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(rank, num_non_null_rows_));
  }
  if (meta.num_vals == 0) return meta.non_null_rows_before_block;
  return meta.non_null_rows_before_block + SparseBlockView(block_bytes(meta), meta.num_vals).rank(row);
}

std::uint32_t OptionalIndex::block_of_value_row(std::uint32_t value_row) const {
  // The last block whose first value row is at most `value_row`; empty blocks share their
  // successor's first value row and so are passed over.
  const auto& metas = *block_metas_;
  // With 0, 3, 3, 8 values before blocks 0 to 3, value row 3 stops at block 3, and one less is
  // block 2; block 1 is empty.
  const auto after = std::upper_bound(metas.begin(), metas.end(), value_row,
                                      [](std::uint32_t row, const SetBlockMeta& meta) {
                                        return row < meta.non_null_rows_before_block;
                                      });
  // The first block has 0 values before it, so the search passes at least that one, provided there
  // is a block. Callers ensure this by checking `value_row` against the total first.
  return static_cast<std::uint32_t>(after - metas.begin() - 1);
}

std::uint32_t OptionalIndex::doc_of_value_row(std::uint32_t value_row) const {
  if (value_row >= num_non_null_rows_) assertion_failed("value_row < num_non_null_rows");
  const std::uint32_t block = block_of_value_row(value_row);
  const SetBlockMeta& meta = (*block_metas_)[block];
  const std::uint32_t rank = value_row - meta.non_null_rows_before_block;
  const std::uint32_t row = meta.kind == SetBlockKind::Dense
                                ? DenseBlockView(block_bytes(meta)).select_from(rank, 0).row
                                : SparseBlockView(block_bytes(meta), meta.num_vals).select(rank);
  return block * kRowsPerSetBlock + row;
}

// Keeps the block and the group within it from one entry to the next, so ascending input is
// converted without a new search per entry.
void OptionalIndex::value_rows_to_docs(std::vector<std::uint32_t>& value_rows) const {
  if (value_rows.empty()) return;
  const auto& metas = *block_metas_;
  std::uint32_t block = 0;
  std::size_t group = 0;
  std::uint32_t previous = 0;
  bool first = true;
  for (std::uint32_t& entry : value_rows) {
    // Copied because `entry` is overwritten with the doc, while the order check of the next round
    // needs the value row.
    const std::uint32_t value_row = entry;
    if (value_row >= num_non_null_rows_) assertion_failed("value_row < num_non_null_rows");
    if (first || value_row < previous) {
      // The first entry, or one out of order: find its block afresh.
      block = block_of_value_row(value_row);
      group = 0;
    } else {
      // Passes over empty blocks as well, since their successor has the same number of values
      // before it.
      while (block + 1 < metas.size() && metas[block + 1].non_null_rows_before_block <= value_row) {
        ++block;
        // A group counts within one block, so it starts again at 0 in the next.
        group = 0;
      }
    }
    first = false;
    previous = value_row;
    const SetBlockMeta& meta = metas[block];
    const std::uint32_t rank = value_row - meta.non_null_rows_before_block;
    std::uint32_t row;
    if (meta.kind == SetBlockKind::Dense) {
      const SelectedRow selected = DenseBlockView(block_bytes(meta)).select_from(rank, group);
      row = selected.row;
      // The next entry in this block has an equal or higher rank, so its search can resume at this
      // group.
      group = selected.group;
    } else {
      row = SparseBlockView(block_bytes(meta), meta.num_vals).select(rank);
    }
    entry = block * kRowsPerSetBlock + row;
  }
}

}  // namespace orvalin
