#pragma once
// The block index of one module table, read when the module is opened.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvaran {

struct ModuleTable {
  std::vector<std::uint32_t> first_row_ids;  // n + 1 entries: each block's first row id, then the row total
  std::vector<std::uint64_t> block_offsets;  // n + 1 entries, relative to block_area_offset
  std::optional<std::vector<std::string>> first_keys;  // key bytes of each block's first row
  std::uint64_t block_area_offset = 0;
  std::uint16_t section_id = 0;

  std::size_t block_count() const { return first_row_ids.empty() ? 0 : first_row_ids.size() - 1; }
  std::uint32_t row_count() const { return first_row_ids.empty() ? 0 : first_row_ids.back(); }
};

}  // namespace tolvaran
