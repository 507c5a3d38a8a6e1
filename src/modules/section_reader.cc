/*
 * Reads sections while a module is being opened. A section is found by id in the directory, copied
 * out of the file's bytes, deciphered in the copy and then decompressed. read_section returns a
 * whole section, whereas read_table_section decodes only the index at its head and checks it,
 * leaving the row blocks behind it for later reads. The row lookups rely on the order and sizes
 * checked here.
 */
#include "src/modules/section_reader.h"

#include <algorithm>

#include <fmt/format.h>

#include "src/modules/module_format.h"
#include "src/modules/section_codec.h"

namespace tolvaran {

// An offset outside the file reads as 0, which the caller cannot tell from a stored 0.
std::uint16_t read_header_u16(Bytes bytes, std::size_t offset) { return read_u16_le(bytes, offset).value_or(0); }

Result<std::vector<std::uint8_t>> read_section(OpeningModule& module, std::uint16_t section_id, bool compressed) {
  const DirectoryEntry* entry = module.entry(section_id);
  if (!entry) return fail(fmt::format("{}: section {} missing", module.path_text, section_id));
  // The directory check guarantees the range lies inside the file.
  std::vector<std::uint8_t> copy(module.bytes.begin() + entry->offset,
                                 module.bytes.begin() + entry->offset + entry->length);
  apply_keystream(module.section_key, section_id, qem::kWholeSectionStream, copy);
  // An uncompressed section has no size prefix: the deciphered bytes are the content.
  if (!compressed) return copy;
  auto decoded = decompress_framed(*module.plain_context, copy);
  if (decoded) return std::move(*decoded);
  switch (decoded.error().kind) {
    case FramedFailure::kNoFrame:
      return fail(fmt::format("{}: section {} too small", module.path_text, section_id));
    case FramedFailure::kDamaged:
      return fail(fmt::format("{}: section {} is damaged", module.path_text, section_id));
    case FramedFailure::kDecompressor:
      break;
  }
  return fail(fmt::format("{}: section {}: {}", module.path_text, section_id, decoded.error().text));
}

Result<ModuleTable> read_table_section(OpeningModule& module, std::uint16_t section_id) {
  const DirectoryEntry* entry = module.entry(section_id);
  if (!entry) return fail(fmt::format("{}: section {} missing", module.path_text, section_id));
  auto damaged = [&] { return fail(fmt::format("{}: section {} index is damaged", module.path_text, section_id)); };

  const Bytes section = module.bytes.subspan(entry->offset, entry->length);
  const auto index_length = read_u32_le(section, 0);
  // The index length stands in front unenciphered. Below 4, the index could not even hold the size
  // prefix of its own frame.
  if (!index_length || *index_length < 4 || !range_fits(4, *index_length, section.size())) return damaged();

  std::vector<std::uint8_t> framed(section.begin() + 4, section.begin() + 4 + *index_length);
  apply_keystream(module.section_key, section_id, qem::kWholeSectionStream, framed);
  auto decoded = decompress_framed(*module.plain_context, framed);
  if (!decoded) return damaged();
  const Bytes index = *decoded;

  // Layout: n, n + 1 first row ids (u32), n + 1 block offsets (u64), first-keys flag, keys.
  const auto n = read_u32_le(index, 0);
  // The fixed part takes 4 + 4(n + 1) + 8(n + 1) + 1 bytes, 41 for n = 2. The product is 64-bit so
  // a large n cannot wrap, and the test precedes the resizes so a damaged n cannot ask for huge
  // arrays.
  if (!n || index.size() < 12 * std::uint64_t{*n} + 17) return damaged();
  const std::size_t blocks = *n;

  ModuleTable table;
  table.section_id = section_id;
  table.first_row_ids.resize(blocks + 1);
  table.block_offsets.resize(blocks + 1);
  for (std::size_t k = 0; k <= blocks; ++k) {
    table.first_row_ids[k] = load_u32_le(index.data() + 4 + 4 * k);
    // Row ids must start at 0 and never fall, or the binary search in locate_row would fail. Equal
    // neighbours are allowed and mean an empty block.
    if (k == 0 ? table.first_row_ids[0] != 0 : table.first_row_ids[k] < table.first_row_ids[k - 1]) return damaged();
  }
  const std::size_t offsets_at = 4 + 4 * (blocks + 1);
  for (std::size_t k = 0; k <= blocks; ++k) table.block_offsets[k] = load_u64_le(index.data() + offsets_at + 8 * k);

  // The flag follows the offsets directly: for n = 2, 4 + 12 + 24 = 40.
  const std::size_t flag_at = 12 * blocks + 16;
  if (index[flag_at] != 0) {
    std::vector<std::string> keys;
    std::size_t pos = flag_at + 1;
    keys.reserve(std::min(blocks, index.size() - pos));  // every key takes at least one byte
    for (std::size_t k = 0; k < blocks; ++k) {
      const std::uint32_t length = read_leb128_u32(index, pos);
      if (!range_fits(pos, length, index.size())) return damaged();
      // Built with its length because a key may contain NUL bytes, as the four-byte fact keys do
      // for small ids.
      keys.emplace_back(reinterpret_cast<const char*>(index.data() + pos), length);
      pos += length;
    }
    table.first_keys = std::move(keys);
  }

  // Counted from the start of the file: a section at 1000 with a 60-byte index has its blocks from
  // 1064.
  table.block_area_offset = entry->offset + 4 + *index_length;
  const std::uint64_t used_in_section = 4 + std::uint64_t{*index_length};
  // The last offset is the end of the last block, so the block area must fit in what the index
  // leaves of the section.
  if (!range_fits(used_in_section, table.block_offsets.back(), entry->length)) return damaged();
  // The directory states the row count as well; a mismatch means one of the two is damaged.
  if (entry->row_count != table.first_row_ids.back()) return damaged();
  return table;
}

// A missing section and a damaged one both give nothing, and the error text is dropped. First keys
// are not required here; the key lookups test for them.
std::optional<ModuleTable> read_keyed_table_section(OpeningModule& module, std::uint16_t section_id) {
  if (!module.entry(section_id)) return std::nullopt;
  auto table = read_table_section(module, section_id);
  if (!table) return std::nullopt;
  return std::move(*table);
}

}  // namespace tolvaran
