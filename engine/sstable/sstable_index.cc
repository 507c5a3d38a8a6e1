/*
 * Answers which block may hold a key or an ordinal, whichever of the three index forms is loaded.
 * A key first becomes a block number, by binary search over the listed last keys or by a
 * lower-bound seek in the FST, and that number then selects the address. Running past the last key
 * is an empty result, apart from an error, so callers must test both levels.
 */
#include "engine/sstable/sstable_index.h"

#include <algorithm>

#include "engine/sstable/sstable_error.h"
#include "engine/sstable/streamer.h"
#include "engine/termdict/fst_seek.h"

namespace orvalin {
namespace {

bool key_below(const BlockEntry& entry, tolvaran::Bytes key) {
  return std::lexicographical_compare(entry.last_key.begin(), entry.last_key.end(), key.begin(), key.end());
}

}  // namespace

IoResult<std::vector<BlockEntry>> load_sstable_index_v2(OwnedBytes bytes) {
  std::vector<BlockEntry> blocks;
  SSTableStreamer<BlockAddressValues> streamer(std::move(bytes));
  for (;;) {
    // Every failure of the index's own blocks, a cut block included, is damage to the index.
    const auto more = streamer.advance();
    if (!more) return sstable_corruption_failure();
    if (!*more) return blocks;
    blocks.push_back({{streamer.key().begin(), streamer.key().end()}, streamer.value()});
  }
}

IoResult<std::optional<std::uint64_t>> find_sstable_block_number(const SSTableIndex& index, tolvaran::Bytes key) {
  struct Visitor {
    tolvaran::Bytes key;
    IoResult<std::optional<std::uint64_t>> operator()(const SSTableIndex::V2& list) const {
      // The search relies on last keys in ascending byte order. With last keys "f", "m" and "t",
      // the key "m" gives block 1 because an equal key is not below, "n" gives block 2 and "z"
      // gives none.
      const auto found = std::partition_point(list.blocks.begin(), list.blocks.end(),
                                              [this](const BlockEntry& entry) { return key_below(entry, key); });
      if (found == list.blocks.end()) return std::nullopt;
      return static_cast<std::uint64_t>(found - list.blocks.begin());
    }
    IoResult<std::optional<std::uint64_t>> operator()(const SSTableIndex::V3& v3) const {
      const auto block = seek_fst_lower_bound(*v3.fst, key);
      if (!block) return sstable_corruption_failure();
      return *block;
    }
    // This form stores no last key, so even a key above the whole table gets block 0.
    IoResult<std::optional<std::uint64_t>> operator()(const SSTableIndex::V3Empty&) const {
      return std::uint64_t{0};
    }
  };
  return std::visit(Visitor{key}, index.value);
}

IoResult<std::optional<BlockAddress>> find_sstable_block_addr(const SSTableIndex& index, tolvaran::Bytes key) {
  const auto block = find_sstable_block_number(index, key);
  if (!block) return io_failure(block.error());
  if (!*block) return std::nullopt;
  // The number came from this same list, so it is in range.
  if (const auto* list = std::get_if<SSTableIndex::V2>(&index.value)) return list->blocks[**block].address;
  if (const auto* single = std::get_if<SSTableIndex::V3Empty>(&index.value)) return single->block;
  auto address = get_block_addr(std::get<SSTableIndex::V3>(index.value).store, **block);
  if (!address) return io_failure(std::move(address.error()));
  if (!*address) return sstable_corruption_failure();
  return address;
}

IoResult<std::uint64_t> find_sstable_block_of_ordinal(const SSTableIndex& index, std::uint64_t ordinal) {
  if (const auto* list = std::get_if<SSTableIndex::V2>(&index.value)) {
    const auto past = std::partition_point(list->blocks.begin(), list->blocks.end(), [ordinal](const BlockEntry& entry) {
      return entry.address.first_ordinal <= ordinal;
    });
    // The search lands one block beyond the wanted one. With first ordinals 0, 100 and 250,
    // ordinal 249 stops at 2 and gives block 1. When it stops at the beginning, 0 is returned,
    // since subtracting one would wrap.
    return past == list->blocks.begin() ? 0 : static_cast<std::uint64_t>(past - list->blocks.begin() - 1);
  }
  if (const auto* v3 = std::get_if<SSTableIndex::V3>(&index.value)) return find_v3_block_of_ordinal(v3->store, ordinal);
  return std::uint64_t{0};
}

}  // namespace orvalin
