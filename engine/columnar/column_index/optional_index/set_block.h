#pragma once
// The two stored forms of one block of 65,536 rows of an optional index.
//
//   sparse (fewer than 5,120 values): the in-block rows that have a value, u16 each, ascending
//   dense (5,120 values or more): 1,024 groups of 10 bytes, group g covering rows 64g to 64g + 63:
//     u64 bitmap (bit j: row 64g + j has a value) | u16 rank (set bits in groups 0 to g - 1)
//
// The views read only inside the bytes they were given (checked when the index was opened).
// Damaged contents give wrong rows, never a read outside the block.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvalin {

inline constexpr std::uint32_t kRowsPerSetBlock = 65536;
inline constexpr std::uint32_t kDenseBlockMinValues = 5120;
inline constexpr std::size_t kDenseGroupCount = 1024;
inline constexpr std::size_t kDenseGroupBytes = 10;  // u64 bitmap + u16 rank
inline constexpr std::size_t kDenseBlockBytes = kDenseGroupCount * kDenseGroupBytes;

inline constexpr std::size_t sparse_block_bytes(std::uint32_t num_values) { return std::size_t{2} * num_values; }

// An in-block row found from an in-block rank, with the group where a dense scan ended so that
// the next, larger rank can start there.
struct SelectedRow {
  std::uint32_t row = 0;
  std::size_t group = 0;
};

class SparseBlockView {
 public:
  SparseBlockView(const std::uint8_t* rows, std::uint32_t num_values) : rows_(rows), num_values_(num_values) {}

  // The position of `row` among the stored rows, or none.
  std::optional<std::uint32_t> rank_if_exists(std::uint16_t row) const;
  // The number of stored rows below `row`.
  std::uint32_t rank(std::uint16_t row) const;
  // Stored row number `rank`; requires rank < num_values.
  std::uint16_t select(std::uint32_t rank) const;

 private:
  std::uint16_t row_at(std::uint32_t i) const;

  const std::uint8_t* rows_;
  std::uint32_t num_values_;
};

class DenseBlockView {
 public:
  explicit DenseBlockView(const std::uint8_t* groups) : groups_(groups) {}

  // The in-block rank of `row` (modulo 65,536) when its bit is set, else none.
  std::optional<std::uint16_t> rank_if_exists(std::uint16_t row) const;
  // The number of set rows below `row`.
  std::uint32_t rank(std::uint16_t row) const;
  // The row holding in-block rank `rank`, scanning the groups from `first_group` on.
  SelectedRow select_from(std::uint32_t rank, std::size_t first_group) const;

 private:
  std::uint64_t bitmap(std::size_t group) const;
  std::uint16_t group_rank(std::size_t group) const;

  const std::uint8_t* groups_;
};

}  // namespace orvalin
