#pragma once
// A table section: u32 index length L, the enciphered and compressed block index, then the
// enciphered and compressed blocks. String tables are cut into blocks here too.
#include <cstdint>
#include <span>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "base/crypto/blake3.h"
#include "base/error.h"
#include "tools/qem_writer/block_plan.h"
#include "tools/qem_writer/table_storage.h"

namespace tolvaran::writer {

// One block before encoding.
struct TableBlock {
  std::vector<std::uint8_t> content;
  std::uint32_t row_count = 0;
  std::vector<std::uint8_t> first_key;  // key of the block's first row, for key-sorted tables
};

// The block index in plain form. Tests may fill it with values no writer would produce.
struct BlockIndex {
  std::vector<std::uint32_t> first_rows;  // n + 1 entries; the last is the table's row count
  std::vector<std::uint64_t> offsets;     // n + 1 entries, relative to the block area
  std::uint8_t first_keys_flag = 0;
  std::vector<std::vector<std::uint8_t>> first_keys;  // written when the flag is not 0
};

// Block count n (taken from first_rows), first rows, offsets, flag, LEB128-prefixed keys.
std::vector<std::uint8_t> serialize_block_index(const BlockIndex& index);

struct BlockPlacement {
  std::uint32_t first_row = 0;
  std::uint32_t row_count = 0;
  std::uint64_t offset = 0;  // from the section's first byte
  std::uint64_t length = 0;
};

struct EncodedTable {
  std::vector<std::uint8_t> bytes;  // the whole section
  std::uint64_t row_count = 0;
  std::uint32_t index_length = 0;   // L
  std::vector<BlockPlacement> blocks;
};

struct TableCipher {
  Key32 section_key{};
  int level = 9;
  Bytes dictionary;  // for the statement table's blocks; empty for the others
  FrameKind frame = FrameKind::kCompressed;  // kRaw ignores level and dictionary
};

Result<EncodedTable> encode_table(std::uint16_t section_id, std::span<const TableBlock> blocks, bool first_keys,
                                  const TableCipher& cipher);

// Rows of a string table cut into blocks: each row a LEB128 length and its bytes. For a
// key-sorted table the first key is the first row's bytes up to its first NUL.
std::vector<TableBlock> string_blocks(std::span<const std::vector<std::uint8_t>> rows, const BlockCut& cut);

// A row's key: its bytes up to the first NUL, or all of them.
Bytes row_key(Bytes row);

}  // namespace tolvaran::writer
