#pragma once
// Fact blocks: a row count, delta-coded LEB128 subjects, then the columns, the 32-bit ones as
// four byte planes so that similar bytes sit together for the compressor.
#include <cstdint>
#include <span>
#include <vector>

#include "tools/qem_writer/block_plan.h"
#include "tools/qem_writer/table_encoding.h"

namespace tolvaran::writer {

// One fact table row with ids resolved.
struct FactRecord {
  std::uint32_t subject = 0;
  std::int16_t relation = -1;          // -1: none
  std::uint32_t object = 0xFFFFFFFF;   // 0xFFFFFFFF: none
  std::uint8_t confidence = 255;       // confidence * 255
  std::uint32_t source = 0xFFFFFFFF;   // 0xFFFFFFFF: none
  std::uint8_t evidence = 1;
};

std::vector<std::uint8_t> encode_fact_block(std::span<const FactRecord> rows);

// Facts (sorted by subject) cut into blocks; each block's first key is its first subject as
// 4 bytes big-endian.
std::vector<TableBlock> fact_blocks(std::span<const FactRecord> rows, const BlockCut& cut);

}  // namespace tolvaran::writer
