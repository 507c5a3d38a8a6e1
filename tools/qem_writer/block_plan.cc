/*
 * Splits a run of rows into consecutive blocks, by a fixed row count when one is set and otherwise
 * by accumulated encoded size.
 */
#include "tools/qem_writer/block_plan.h"

#include <algorithm>

namespace tolvaran::writer {

std::vector<std::uint32_t> plan_blocks(std::span<const std::size_t> row_sizes, const BlockCut& cut) {
  std::vector<std::uint32_t> counts;
  if (cut.rows_per_block > 0) {
    for (std::size_t done = 0; done < row_sizes.size(); done += cut.rows_per_block) {
      counts.push_back(static_cast<std::uint32_t>(std::min<std::size_t>(cut.rows_per_block, row_sizes.size() - done)));
    }
    return counts;
  }
  std::uint32_t rows = 0;
  std::size_t bytes = 0;
  for (const std::size_t size : row_sizes) {
    ++rows;
    bytes += size;
    // The row that reaches the target stays in its block: sizes 3000, 2000, 10 against 4096 give
    // counts 2 and 1.
    if (bytes >= cut.target_bytes) {
      counts.push_back(rows);
      rows = 0;
      bytes = 0;
    }
  }
  if (rows > 0) counts.push_back(rows);
  return counts;
}

}  // namespace tolvaran::writer
