/*
 * Locates one section through a module file's section directory and turns its table into a map
 * from file name to byte range. find_embedded_index checks the directory and hands the section's
 * bytes, with their position in the file, to read_embedded_index_table. An empty result means that
 * there is no index to read, whereas a broken rule gives an error, so the two must stay apart.
 * Sizes and counts are checked before the loads, loops and subspans that depend on them.
 */
#include "src/search/embedded_index.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "base/text/unicode.h"
#include "src/modules/module_format.h"

namespace tolvaran {
namespace {

constexpr std::size_t kMinModuleSize = 128;
constexpr std::uint32_t kMaxDirectoryEntries = 1024;
// The loop reads up to byte 24 of an entry: the id at 0, the offset at 8 and the length at 16.
// Larger entries are accepted, since the walk steps by the size the file states.
constexpr std::uint32_t kMinDirectoryEntrySize = 32;

}  // namespace

Result<std::optional<QemFileTable>> find_embedded_index(Bytes file) {
  // The size test comes first: the magic comparison and the header loads below do no range check
  // of their own.
  if (file.size() < kMinModuleSize || !std::equal(qem::kMagic.begin(), qem::kMagic.end(), file.begin())) {
    return std::nullopt;
  }
  const std::uint64_t directory = load_u64_le(file.data() + qem::kDirectoryOffsetOffset);
  const std::uint32_t count = load_u32_le(file.data() + qem::kDirectoryCountOffset);
  const std::uint32_t entry_size = load_u32_le(file.data() + qem::kDirectoryEntrySizeOffset);
  if (count > kMaxDirectoryEntries) return fail(fmt::format("the section directory holds {} entries", count));
  if (entry_size < kMinDirectoryEntrySize) return fail(fmt::format("section directory entries of {} bytes", entry_size));

  std::optional<std::pair<std::uint64_t, std::uint64_t>> section;
  for (std::uint32_t i = 0; i < count; ++i) {
    // `directory` can be any 64-bit value from the file, so the sum is checked. The product cannot
    // overflow, as `i` stays below 1024 and the entry size is a 32-bit number.
    const auto start = checked_add(directory, std::uint64_t{i} * entry_size);
    const auto id = start ? read_u16_le(file, *start) : std::nullopt;
    if (!id) return fail(fmt::format("section directory entry {} lies outside the file", i));
    if (*id != kEmbeddedIndexSectionId) continue;
    const auto offset = read_u64_le(file, *start + 8);
    const auto length = read_u64_le(file, *start + 16);
    if (!offset || !length) return fail(fmt::format("section directory entry {} lies outside the file", i));
    // A later entry with the same id replaces an earlier one, so the last one in the directory
    // counts.
    section.emplace(*offset, *length);
  }
  if (!section) return std::nullopt;
  const auto [offset, length] = *section;
  // Must precede the subspan call, which does not check its arguments.
  if (!range_fits(offset, length, file.size())) return fail("section 11 lies outside the file");
  auto table = read_embedded_index_table(file.subspan(offset, length), offset);
  if (!table) return std::unexpected(table.error());
  return std::optional<QemFileTable>(std::move(*table));
}

Result<QemFileTable> read_embedded_index_table(Bytes section, std::uint64_t section_offset) {
  if (section.size() < kEmbeddedIndexHeaderSize) return fail("the index table is shorter than its header");
  if (!std::equal(kEmbeddedIndexMagic.begin(), kEmbeddedIndexMagic.end(), section.begin())) return fail("the index table has no QEIX magic");
  const std::uint32_t version = load_u32_le(section.data() + 4);
  const std::uint32_t file_count = load_u32_le(section.data() + 8);
  const std::uint32_t table_length = load_u32_le(section.data() + 12);
  if (version != kEmbeddedIndexVersion) return fail(fmt::format("index table version {}", version));
  // Checked before the reserve below, so a damaged count cannot ask for a huge allocation.
  if (file_count > kEmbeddedIndexMaxFiles) return fail(fmt::format("the index table lists {} files", file_count));
  // The sum is made in 64 bits, so a table length near the 32-bit maximum cannot wrap round and
  // pass.
  if (kEmbeddedIndexHeaderSize + std::uint64_t{table_length} > section.size()) {
    return fail("the index table is longer than its section");
  }

  QemFileTable files;
  files.reserve(file_count);
  std::uint64_t at = kEmbeddedIndexHeaderSize;
  for (std::uint32_t i = 0; i < file_count; ++i) {
    const auto name_length = read_u16_le(section, at);
    if (!name_length || !range_fits(at + 2, *name_length, section.size())) {
      return fail(fmt::format("index table entry {} lies outside its section", i));
    }
    const std::string_view name(reinterpret_cast<const char*>(section.data() + at + 2), *name_length);
    if (!is_plain_index_file_name(name)) return fail(fmt::format("index table entry {} has no plain file name", i));
    // Fields follow the name without padding. For an entry at 16 named "meta.json" (9 bytes), the
    // name starts at 18, the offset at 27, the length at 35 and the next entry at 43.
    const auto offset = read_u64_le(section, at + 2 + *name_length);
    const auto length = read_u64_le(section, at + 10 + *name_length);
    if (!offset || !length) return fail(fmt::format("index table entry {} lies outside its section", i));
    if (!range_fits(*offset, *length, section.size())) {
      return fail(fmt::format("index file {} lies outside its section", utf8_lossy(name)));
    }
    // Offsets in the table count from the section's start: with the section at 4096, offset 64
    // becomes 4160 in the file.
    files.insert_or_assign(std::string(name), QemFileRange{section_offset + *offset, *length});
    at += kEmbeddedIndexEntryFixedSize + std::uint64_t{*name_length};
  }
  if (!files.contains("meta.json")) return fail("the index table does not name meta.json");
  return files;
}

}  // namespace tolvaran
