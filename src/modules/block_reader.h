#pragma once
// Reading table blocks on demand through the module's block cache. Every failure reads as a
// missing block; nothing is reported.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "src/modules/module_file.h"

namespace tolvaran {

// Deciphers and decompresses block `block_number` of `table` into `out`; `watch` sees the
// output as it grows and may refuse the block before all of it is decoded. False when the
// block reads as none.
bool decode_block(const ModuleFile& module, const ModuleTable& table, std::uint32_t block_number, DecodedBytes& out,
                  const ZstdDecompressor::Watch& watch = {});

// A block whose row count is not the one the table's block index gives it is damaged and
// reads as none, like any other damaged block.
std::shared_ptr<const StringBlock> load_string_block(const ModuleFile& module, const ModuleTable& table,
                                                     std::uint32_t block_number);
std::shared_ptr<const FactBlock> load_fact_block(const ModuleFile& module, std::uint32_t block_number);

// Splits a string block into rows while its decoded bytes arrive, refusing it as soon as it
// holds more rows than expected.
class StringRowSplitter {
 public:
  explicit StringRowSplitter(std::uint32_t expected_rows) : expected_rows_(expected_rows) {}
  // Takes the block's decoded bytes so far (a prefix that only grows). False once there are
  // more rows than expected.
  bool take(Bytes decoded_so_far) { return split(decoded_so_far, false); }
  // The whole block; nullptr when a row overruns it or its row count is not the expected one.
  std::shared_ptr<const StringBlock> finish(DecodedBytes bytes);

 private:
  bool split(Bytes bytes, bool complete);

  std::uint32_t expected_rows_;
  std::vector<std::uint32_t> row_offsets_;
  std::size_t position_ = 0;  // where the next unsplit row begins
};

// Parses decoded block bytes; nullptr when they are malformed or hold other than
// `expected_rows` rows.
std::shared_ptr<const StringBlock> parse_string_block(std::vector<std::uint8_t> bytes, std::uint32_t expected_rows);
std::shared_ptr<const FactBlock> parse_fact_block(Bytes bytes, std::uint32_t expected_rows);

// The n unsigned 32-bit values stored at `position` as four byte planes (least significant first),
// into out[0, n). The caller guarantees that 4 * n bytes are there.
void split_byte_planes(Bytes block, std::size_t position, std::size_t n, std::span<std::uint32_t> out);

// The heap bytes a decoded block holds.
std::size_t block_memory(const StringBlock& block);
std::size_t block_memory(const FactBlock& block);
std::size_t block_memory(const TableBlock& block);

// Stores a block (cache lock held), evicting the least recently used entries while the cache
// is full or over its byte budget; a block larger than the whole budget is not stored. Gives
// back the blocks it evicted or replaced, so that the caller can let them go after releasing
// the cache lock.
std::vector<TableBlock> cache_block(BlockCache& cache, std::uint16_t section_id, std::uint32_t block_number,
                                    TableBlock block);

}  // namespace tolvaran
