#pragma once
// The version-3 block index, used in place over its bytes:
//
//   FST (fst_length bytes) | M (u64) | group metas (M bytes) | packed entries | fst_length (u64)
//
// The FST maps each block's last key to the block's number. Blocks come in groups of 128;
// group g's 36-byte meta lies at byte 36g of the metas and gives the group's first block
// directly. Every further block is found from two bit-packed values per entry (the range value,
// then the ordinal value), each a deviation from a line through the group's reference with the
// group's slope, raised by half its width's range.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/bytes/byte_reader.h"
#include "engine/sstable/block_address.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"
#include "engine/termdict/fst_map.h"

namespace orvalin {

inline constexpr std::size_t kBlockGroupMetaSize = 36;
inline constexpr std::uint64_t kBlocksPerGroup = 128;
inline constexpr std::uint8_t kMaxPackedWidth = 56;

struct BlockGroupMeta {
  std::uint64_t entries_offset = 0;  // of the group's packed entries, in the packed-entry area
  std::uint64_t reference_start = 0;
  std::uint64_t reference_first_ordinal = 0;
  std::uint32_t range_slope = 0;
  std::uint32_t ordinal_slope = 0;
  std::uint8_t ordinal_width = 0;
  std::uint8_t range_width = 0;
  std::uint16_t last_block = 0;  // n: the group holds n + 1 blocks

  // The 36 bytes at `bytes` (which must hold them).
  static BlockGroupMeta read(const std::uint8_t* bytes);
};

// The group metas and the packed-entry area of a version-3 index.
class BlockAddrStore {
 public:
  BlockAddrStore(OwnedBytes group_metas, OwnedBytes packed_entries)
      : group_metas_(std::move(group_metas)), packed_entries_(std::move(packed_entries)) {}

  const OwnedBytes& group_metas() const { return group_metas_; }
  const OwnedBytes& packed_entries() const { return packed_entries_; }
  std::uint64_t group_count() const { return group_metas_.len() / kBlockGroupMetaSize; }

 private:
  OwnedBytes group_metas_;
  OwnedBytes packed_entries_;
};
using BlockAddressTable = BlockAddrStore;

struct SSTableIndexV3 {
  SharedFstMap fst;
  BlockAddrStore store;
};

// Opens the index body (the region without its last 8 bytes) whose FST is `fst_length` bytes
// long. Only the FST header and the lengths are checked; nothing else is decoded. Any failure
// is "SSTable corruption".
IoResult<SSTableIndexV3> load_sstable_index_v3(OwnedBytes body, std::uint64_t fst_length);

// Block i (0 to 127) of a group whose packed entries start at `entries` and run to the end of
// the area. None past the group's last block or past the entries' bytes. A width of 0 or above
// 56 is damaged data: "SSTable corruption" or "assertion failed: num_bits <= 56".
IoResult<std::optional<BlockAddress>> decode_block_addr(const BlockGroupMeta& meta, tolvaran::Bytes entries,
                                                        std::uint64_t i);

// The address of block `block`, or none when its group or its place in the group is not
// stored.
IoResult<std::optional<BlockAddress>> get_block_addr(const BlockAddrStore& store, std::uint64_t block);

// The number of the block whose first ordinal is at most `ordinal` while the next block's is
// greater. A store whose groups cannot be read gives "SSTable corruption".
IoResult<std::uint64_t> find_v3_block_of_ordinal(const BlockAddrStore& store, std::uint64_t ordinal);

}  // namespace orvalin
