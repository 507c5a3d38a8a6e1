#pragma once
// The optional index: which docs of a column have its single value, and the value row of each.
//
//   num_rows (VInt) | block data | N block metas (u32 each) | N (u16)
//
// Doc d lies in block d / 65,536 at in-block row d % 65,536. Only blocks with values have a
// meta (bits 0-15 the block number, bits 16-31 its number of values minus one), in ascending
// block order; their data follows the row count in the same order, sparse or dense by the count
// (set_block.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

enum class SetBlockKind : std::uint8_t { Dense, Sparse };

// One per block of 65,536 docs, including blocks without values (sparse with 0 values).
struct SetBlockMeta {
  SetBlockKind kind = SetBlockKind::Sparse;
  std::uint16_t num_vals = 0;  // modulo 65,536: a full dense block reads 0; dense blocks never use it
  std::uint32_t non_null_rows_before_block = 0;
  std::uint32_t start_byte_offset = 0;  // into the block data
};

// Whatever the blocks hold, value rows stay below num_non_null_rows and ranks at most that, and
// nothing is read outside a block.
class OptionalIndex {
 public:
  OptionalIndex(OwnedBytes block_data, std::shared_ptr<const std::vector<SetBlockMeta>> block_metas,
                std::uint32_t num_rows, std::uint32_t num_non_null_rows)
      : block_data_(std::move(block_data)),
        block_metas_(std::move(block_metas)),
        num_rows_(num_rows),
        num_non_null_rows_(num_non_null_rows) {}

  std::uint32_t num_rows() const { return num_rows_; }
  std::uint32_t num_non_null_rows() const { return num_non_null_rows_; }
  const std::vector<SetBlockMeta>& block_metas() const { return *block_metas_; }

  // The doc's value row, or none when it has no value.
  std::optional<std::uint32_t> value_row_of_doc(std::uint32_t doc) const;
  // The number of docs before `doc` that have a value (num_non_null_rows from num_rows on).
  std::uint32_t rank_of_doc(std::uint32_t doc) const;
  // The doc holding value row `value_row`, which must be below num_non_null_rows.
  std::uint32_t doc_of_value_row(std::uint32_t value_row) const;
  // Rewrites ascending value rows, each below num_non_null_rows, into their docs in one pass.
  void value_rows_to_docs(std::vector<std::uint32_t>& value_rows) const;

 private:
  const std::uint8_t* block_bytes(const SetBlockMeta& meta) const { return block_data_.data() + meta.start_byte_offset; }
  std::uint32_t block_of_value_row(std::uint32_t value_row) const;

  OwnedBytes block_data_;
  std::shared_ptr<const std::vector<SetBlockMeta>> block_metas_;
  std::uint32_t num_rows_;
  std::uint32_t num_non_null_rows_;
};

// Opens an optional index over its bytes, which it shares. Every block's data must lie inside the
// block data, and the values of the kept blocks must fit the rows (invalid data otherwise); the
// contents of the blocks are read only when asked.
IoResult<OptionalIndex> open_optional_index(OwnedBytes bytes);

}  // namespace orvalin
