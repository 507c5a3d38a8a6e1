#pragma once
// The block index of an SSTable: which block may hold a key, and where that block lies. Three
// forms: the version-2 list of (last key, address) pairs loaded whole, the version-3 index
// read in place, and a single block covering the whole block area.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "engine/sstable/block_address.h"
#include "engine/sstable/sstable_index_v3.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

struct BlockEntry {
  std::vector<std::uint8_t> last_key;  // at or above every key of the block
  BlockAddress address;
};

struct SSTableIndex {
  struct V2 {
    std::vector<BlockEntry> blocks;
  };
  using V3 = SSTableIndexV3;
  struct V3Empty {
    BlockAddress block;
  };
  std::variant<V2, V3, V3Empty> value;
};

// Reads a version-2 index region: SSTable blocks whose keys are the blocks' last keys and whose
// values are block addresses. It ends at the end of the blocks or at a block with no key
// entries. A cut block, a cut number or key, or more keys than values is "SSTable corruption".
IoResult<std::vector<BlockEntry>> load_sstable_index_v2(OwnedBytes bytes);

// The number of the block that may hold `key`: the first block whose index key is at or above
// it. None when every index key is smaller. A damaged version-3 FST is "SSTable corruption".
IoResult<std::optional<std::uint64_t>> find_sstable_block_number(const SSTableIndex& index, tolvaran::Bytes key);

// That block's address, or none when every index key is smaller. A version-3 index that names
// a block it holds no address for is damaged: "SSTable corruption", never "no block".
IoResult<std::optional<BlockAddress>> find_sstable_block_addr(const SSTableIndex& index, tolvaran::Bytes key);

// The number of the block whose first ordinal is at most `ordinal` while the next block's is
// greater (block 0 for the single-block form).
IoResult<std::uint64_t> find_sstable_block_of_ordinal(const SSTableIndex& index, std::uint64_t ordinal);

}  // namespace orvalin
