#pragma once
// How each table's blocks are stored: the frame kind, the compression level and the block size.
// Raw frames cost a copy to decode and make the file larger; the tables that a question reads
// row by row from many blocks (statements, facts, entity names) pay for that many times over.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

namespace tolvaran::writer {

enum class FrameKind {
  kCompressed,  // a compressed zstd frame at the table's level
  kRaw,         // a zstd frame of raw blocks (raw_frame.h)
};

struct TableStorage {
  FrameKind frame = FrameKind::kCompressed;
  std::optional<int> level;                // compressed frames; default: the description's level
  std::optional<std::size_t> block_bytes;  // default: the description's blocks.target_bytes
};

// By table section id.
using TableStorageMap = std::map<std::uint16_t, TableStorage>;

// What qem-build and wordnet-build use unless told otherwise: statements, facts and entity
// names in raw frames of about 512 bytes (a question reads one or two rows from each of a few
// hundred blocks, so small blocks that cost a copy win on a first and a repeated question
// alike), sources at a fast level, the other tables compressed at the description's level in
// blocks of its size.
TableStorageMap default_table_storage();

// The names by which descriptions and command lines name the tables: "statements", "facts",
// "sources", "entity_names", "surfaces", "id_lists", "group_keys", "groups", "summaries".
std::optional<std::uint16_t> table_section_id(std::string_view name);
std::string_view table_name(std::uint16_t section_id);

}  // namespace tolvaran::writer
