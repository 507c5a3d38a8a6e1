#pragma once
// Decoded table blocks and the per-module cache that holds them.
#include <cstdint>
#include <list>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/bytes/byte_reader.h"

namespace tolvaran {

struct StringBlock {
  std::vector<std::uint8_t> bytes;
  // Where each row's length prefix begins in `bytes`, then bytes.size(): row i runs from the
  // end of its prefix to row_offsets[i + 1]. Four bytes a row, however short the rows.
  std::vector<std::uint32_t> row_offsets;

  std::size_t row_count() const { return row_offsets.empty() ? 0 : row_offsets.size() - 1; }
  // Row i < row_count(); the block was checked when it was split, so the prefix is there.
  std::string_view row(std::size_t i) const {
    std::size_t start = row_offsets[i];
    read_leb128_u32(bytes, start);
    return {reinterpret_cast<const char*>(bytes.data()) + start, row_offsets[i + 1] - start};
  }
};

struct FactBlock {
  std::vector<std::uint32_t> subjects;
  std::vector<std::int16_t> relations;
  std::vector<std::uint32_t> objects;
  std::vector<std::uint8_t> confidences;
  std::vector<std::uint32_t> sources;
  std::vector<std::uint8_t> evidence;

  std::size_t row_count() const { return subjects.size(); }
};

using TableBlock = std::variant<std::shared_ptr<const StringBlock>, std::shared_ptr<const FactBlock>>;

// At most kCapacity decoded blocks of one module, keyed by (section id, block number), holding
// at most kByteBudget bytes together; the least recently used one leaves first, and a block
// larger than the budget is never kept. Every lookup and insertion takes a fresh stamp from
// use_counter; `order` keeps the keys by stamp (oldest first) so that eviction costs O(1).
// Callers hold the module's cache lock.
struct BlockCache {
  static constexpr std::size_t kCapacity = 256;
  static constexpr std::size_t kByteBudget = std::size_t{64} << 20;

  struct Entry {
    TableBlock block;
    std::uint64_t stamp;
    std::list<std::uint64_t>::iterator position;  // in `order`
    std::size_t bytes;                            // block_memory of `block`
  };
  static std::uint64_t key(std::uint16_t section_id, std::uint32_t block_number) {
    return (std::uint64_t{section_id} << 32) | block_number;
  }

  // A lookup: counts a use and, when the key is cached, refreshes its stamp.
  Entry* touch(std::uint64_t key) {
    ++use_counter;
    const auto found = entries.find(key);
    if (found == entries.end()) return nullptr;
    found->second.stamp = use_counter;
    order.splice(order.end(), order, found->second.position);
    return &found->second;
  }

  std::unordered_map<std::uint64_t, Entry> entries;
  std::list<std::uint64_t> order;
  std::uint64_t use_counter = 0;
  std::size_t held_bytes = 0;  // sum of the entries' bytes
};

}  // namespace tolvaran
