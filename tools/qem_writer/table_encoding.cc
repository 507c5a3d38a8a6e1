/*
 * Builds the stored form of a table section and cuts string rows into the blocks it is made of.
 * Blocks are encoded one after another into a separate area while their first rows and offsets are
 * collected. The block index stands before the blocks in the section, yet can be written only once
 * their stored sizes are known, so the parts are joined at the end.
 */
#include "tools/qem_writer/table_encoding.h"

#include <algorithm>

#include <fmt/format.h>

#include "src/modules/module_format.h"
#include "tools/qem_writer/byte_writer.h"
#include "tools/qem_writer/section_encoding.h"

namespace tolvaran::writer {

std::vector<std::uint8_t> serialize_block_index(const BlockIndex& index) {
  // first_rows carries one closing entry beyond the blocks; the empty case is split off because
  // size() - 1 would wrap around.
  const std::size_t blocks = index.first_rows.empty() ? 0 : index.first_rows.size() - 1;
  ByteVector out;
  append_u32_le(out, static_cast<std::uint32_t>(blocks));
  for (const std::uint32_t row : index.first_rows) append_u32_le(out, row);
  for (const std::uint64_t offset : index.offsets) append_u64_le(out, offset);
  out.push_back(index.first_keys_flag);
  if (index.first_keys_flag != 0) {
    for (const auto& key : index.first_keys) {
      append_leb128(out, key.size());
      append_bytes(out, key);
    }
  }
  return out;
}

Result<EncodedTable> encode_table(std::uint16_t section_id, std::span<const TableBlock> blocks, bool first_keys,
                                  const TableCipher& cipher) {
  // Two blocks of 3 and 2 rows stored in 100 and 80 bytes give first_rows 0, 3, 5 and offsets 0,
  // 100, 180. No blocks at all still gives one closing 0 in each list.
  BlockIndex index;
  index.first_keys_flag = first_keys ? 1 : 0;
  EncodedTable table;
  ByteVector area;
  std::uint64_t rows = 0;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    auto stored = encode_block(section_id, static_cast<std::uint32_t>(k), blocks[k].content, cipher.section_key,
                               cipher.level, cipher.dictionary, cipher.frame);
    if (!stored) return fail(fmt::format("section {} block {}: {}", section_id, k, stored.error().message));
    index.first_rows.push_back(static_cast<std::uint32_t>(rows));
    index.offsets.push_back(area.size());
    if (first_keys) index.first_keys.push_back(blocks[k].first_key);
    table.blocks.push_back({static_cast<std::uint32_t>(rows), blocks[k].row_count, area.size(), stored->size()});
    append_bytes(area, *stored);
    rows += blocks[k].row_count;
  }
  // The count is kept in 64 bits, so a total whose 32-bit casts in the loop would have wrapped is
  // still caught here.
  if (rows > 0xFFFFFFFFu) return fail(fmt::format("section {}: too many rows", section_id));
  index.first_rows.push_back(static_cast<std::uint32_t>(rows));
  index.offsets.push_back(area.size());

  auto stored_index = encode_compressed_section(section_id, serialize_block_index(index), cipher.section_key,
                                                cipher.level);
  if (!stored_index) return fail(fmt::format("section {} index: {}", section_id, stored_index.error().message));
  table.index_length = static_cast<std::uint32_t>(stored_index->size());
  table.row_count = rows;
  append_u32_le(table.bytes, table.index_length);
  append_bytes(table.bytes, *stored_index);
  const std::uint64_t area_start = table.bytes.size();
  // The index keeps offsets relative to the block area, while the placements count from the
  // section's first byte. With a 50-byte index the area starts at 54, so a block at 100 moves to
  // 154.
  for (BlockPlacement& block : table.blocks) block.offset += area_start;
  append_bytes(table.bytes, area);
  return table;
}

// The result is a view into row, so it must not outlive the row's bytes; string_blocks copies it
// for that reason.
Bytes row_key(Bytes row) {
  const auto nul = std::find(row.begin(), row.end(), std::uint8_t{0});
  return row.first(static_cast<std::size_t>(nul - row.begin()));
}

std::vector<TableBlock> string_blocks(std::span<const std::vector<std::uint8_t>> rows, const BlockCut& cut) {
  std::vector<std::size_t> sizes;
  sizes.reserve(rows.size());
  // Rows under 128 bytes have a one-byte length; a 200-byte row counts as 201 here but takes 202.
  for (const auto& row : rows) sizes.push_back(row.size() + 1);  // the length byte, roughly
  std::vector<TableBlock> blocks;
  std::size_t next = 0;
  for (const std::uint32_t count : plan_blocks(sizes, cut)) {
    TableBlock block;
    block.row_count = count;
    const Bytes first_key = row_key(rows[next]);
    block.first_key.assign(first_key.begin(), first_key.end());
    for (std::uint32_t i = 0; i < count; ++i, ++next) {
      append_leb128(block.content, rows[next].size());
      append_bytes(block.content, rows[next]);
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

}  // namespace tolvaran::writer
