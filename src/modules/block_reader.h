#pragma once
// Reading table blocks on demand through the module's block cache. Every failure reads as a
// missing block; nothing is reported.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "src/modules/module_file.h"

namespace tolvaran {

// Deciphers and decompresses block `block_number` of `table`.
std::optional<std::vector<std::uint8_t>> decode_block(const ModuleFile& module, const ModuleTable& table,
                                                      std::uint32_t block_number);

std::shared_ptr<const StringBlock> load_string_block(const ModuleFile& module, const ModuleTable& table,
                                                     std::uint32_t block_number);
std::shared_ptr<const FactBlock> load_fact_block(const ModuleFile& module, std::uint32_t block_number);

// Parses decoded block bytes; nullptr when they are malformed.
std::shared_ptr<const StringBlock> parse_string_block(std::vector<std::uint8_t> bytes);
std::shared_ptr<const FactBlock> parse_fact_block(Bytes bytes);

// The n unsigned 32-bit values stored at `position` as four byte planes (least significant first).
// The caller guarantees that 4 * n bytes are there.
void split_byte_planes(Bytes block, std::size_t position, std::size_t n, std::vector<std::uint32_t>& out);

// Stores a block (cache lock held), evicting the least recently used entry when full.
// Gives back the block it evicted (or replaced), so that the caller can let it go after
// releasing the cache lock.
TableBlock cache_block(BlockCache& cache, std::uint16_t section_id, std::uint32_t block_number, TableBlock block);

}  // namespace tolvaran
