#pragma once
// Test kit: writes SSTable dictionaries from keys in strictly increasing byte order, with no
// values (a term dictionary) or with contiguous byte ranges (a column directory); blocks plain
// or zstd-compressed, indexed by a single block, a version-2 list or a version-3 index.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "engine/sstable/block_address.h"
#include "engine/sstable/value/range.h"

namespace orvalin::kit {

using Key = std::vector<std::uint8_t>;

enum class SSTableIndexForm : std::uint8_t {
  SingleBlock,  // version 3 with no FST: one address over the whole block area
  V2,
  V3,
};

struct SSTableWriterOptions {
  SSTableIndexForm index = SSTableIndexForm::V3;
  bool zstd_blocks = false;
  bool frames_state_size = true;  // zstd frames carry their decompressed size
  std::size_t block_size = 4096;  // a block is cut once its payload reaches this size
  // Index keys shortened to a byte string between a block's last key and the next block's
  // first key, so that some keys above a block's last key still lead to that block.
  bool separator_index_keys = false;
  std::uint64_t fst_version = 2;
};

struct SSTableInput {
  std::vector<Key> keys;
  // Empty: the keys carry no values. Otherwise one range per key, each starting where the one
  // before it ends.
  std::vector<ByteRange> values;
  SSTableWriterOptions options;
};

// What was written, for tests that check the index against it.
struct WrittenSSTable {
  std::vector<std::uint8_t> bytes;
  std::vector<BlockAddress> blocks;
  std::vector<Key> index_keys;
  std::uint64_t index_offset = 0;
};

std::expected<WrittenSSTable, std::string> write_sstable(const SSTableInput& input);

// The pieces, for tests that build blocks by hand.
void append_sstable_vint(std::vector<std::uint8_t>& out, std::uint64_t value);
// The header (nibbles, or the escape 0x01 with two LEB128 numbers) and the suffix.
void append_key_entry(std::vector<std::uint8_t>& out, std::uint64_t prefix_length, const Key& suffix);
// Length, flag and data of one block over `payload`.
std::expected<std::vector<std::uint8_t>, std::string> frame_block(const std::vector<std::uint8_t>& payload,
                                                                  const SSTableWriterOptions& options);
// The 20-byte footer.
void append_sstable_footer(std::vector<std::uint8_t>& out, std::uint64_t index_offset, std::uint64_t num_terms,
                           std::uint32_t version);

}  // namespace orvalin::kit
