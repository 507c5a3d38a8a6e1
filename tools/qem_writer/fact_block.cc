/*
 * Encodes fact rows column by column and cuts the sorted rows into blocks that can be decoded on
 * their own. fact_blocks estimates row sizes, lets plan_blocks choose the cuts and encodes each
 * slice.
 */
#include "tools/qem_writer/fact_block.h"

#include "tools/qem_writer/byte_writer.h"

namespace tolvaran::writer {
namespace {

// Writes the lowest byte of every row first, then the next: values 1 and 258 give 01 02, 00 01, 00
// 00, 00 00.
void append_planes(ByteVector& out, std::span<const FactRecord> rows, std::uint32_t FactRecord::*column) {
  for (int plane = 0; plane < 4; ++plane) {
    for (const FactRecord& row : rows) out.push_back(static_cast<std::uint8_t>(row.*column >> (8 * plane)));
  }
}

std::size_t leb128_size(std::uint32_t value) {
  std::size_t size = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++size;
  }
  return size;
}

}  // namespace

std::vector<std::uint8_t> encode_fact_block(std::span<const FactRecord> rows) {
  ByteVector out;
  append_u32_le(out, static_cast<std::uint32_t>(rows.size()));
  // Starting from 0 in each block makes the first delta the subject itself: 5, 5, 9 is written as
  // 5, 0, 4.
  std::uint32_t previous = 0;
  for (const FactRecord& row : rows) {
    append_leb128(out, row.subject - previous);  // wraps modulo 2^32 like the reader
    previous = row.subject;
  }
  // A relation of -1 becomes FF FF.
  for (const FactRecord& row : rows) append_u16_le(out, static_cast<std::uint16_t>(row.relation));
  append_planes(out, rows, &FactRecord::object);
  for (const FactRecord& row : rows) out.push_back(row.confidence);
  append_planes(out, rows, &FactRecord::source);
  for (const FactRecord& row : rows) out.push_back(row.evidence);
  return out;
}

std::vector<TableBlock> fact_blocks(std::span<const FactRecord> rows, const BlockCut& cut) {
  // The delta is only known inside a block; the absolute subject bounds it from above.
  std::vector<std::size_t> sizes;
  sizes.reserve(rows.size());
  // The 12 bytes are relation 2, object 4, confidence 1, source 4 and evidence 1; subject 300
  // needs 2 more, giving 14.
  for (const FactRecord& row : rows) sizes.push_back(leb128_size(row.subject) + 12);

  std::vector<TableBlock> blocks;
  std::size_t next = 0;
  for (const std::uint32_t count : plan_blocks(sizes, cut)) {
    const auto block_rows = rows.subspan(next, count);
    TableBlock block;
    block.row_count = count;
    block.content = encode_fact_block(block_rows);
    // front() is valid because a planned block has at least one row.
    append_u32_be(block.first_key, block_rows.front().subject);
    blocks.push_back(std::move(block));
    next += count;
  }
  return blocks;
}

}  // namespace tolvaran::writer
