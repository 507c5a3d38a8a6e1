#pragma once
// Where a table's rows are cut into blocks.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tolvaran::writer {

struct BlockCut {
  std::uint32_t rows_per_block = 0;  // 0: cut by target_bytes
  std::size_t target_bytes = 4096;   // close a block once its rows reach this many bytes
};

// Row counts of consecutive blocks for rows of the given encoded sizes; every block holds at
// least one row, and no rows give no blocks.
std::vector<std::uint32_t> plan_blocks(std::span<const std::size_t> row_sizes, const BlockCut& cut);

}  // namespace tolvaran::writer
