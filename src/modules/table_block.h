#pragma once
// Decoded table blocks and the per-module cache that holds them.
#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <memory_resource>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/bytes/byte_reader.h"

namespace tolvaran {

// An allocator that leaves new elements of trivial types uninitialised, so that a buffer
// sized for decoded bytes is not zeroed first only to be written over.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using DecodedBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

struct StringBlock {
  DecodedBytes bytes;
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

// The columns of a fact block, all in one allocation of 16 bytes a row.
class FactBlock {
 public:
  // Room for `rows` rows, the columns still to be written.
  explicit FactBlock(std::uint32_t rows)
      : rows_(rows), storage_(std::make_unique_for_overwrite<std::byte[]>(std::size_t{16} * rows)) {}

  std::size_t row_count() const { return rows_; }
  std::size_t heap_bytes() const { return std::size_t{16} * rows_; }

  std::span<std::uint32_t> subjects() { return column<std::uint32_t>(0); }
  std::span<std::uint32_t> objects() { return column<std::uint32_t>(4); }
  std::span<std::uint32_t> sources() { return column<std::uint32_t>(8); }
  std::span<std::int16_t> relations() { return column<std::int16_t>(12); }
  std::span<std::uint8_t> confidences() { return column<std::uint8_t>(14); }
  std::span<std::uint8_t> evidence() { return column<std::uint8_t>(15); }
  std::span<const std::uint32_t> subjects() const { return const_cast<FactBlock&>(*this).subjects(); }
  std::span<const std::uint32_t> objects() const { return const_cast<FactBlock&>(*this).objects(); }
  std::span<const std::uint32_t> sources() const { return const_cast<FactBlock&>(*this).sources(); }
  std::span<const std::int16_t> relations() const { return const_cast<FactBlock&>(*this).relations(); }
  std::span<const std::uint8_t> confidences() const { return const_cast<FactBlock&>(*this).confidences(); }
  std::span<const std::uint8_t> evidence() const { return const_cast<FactBlock&>(*this).evidence(); }

 private:
  // The column that starts `bytes_before` bytes a row into the storage; wider columns come
  // first, so every column is aligned for its type.
  template <class T>
  std::span<T> column(std::size_t bytes_before) {
    return {reinterpret_cast<T*>(storage_.get() + bytes_before * rows_), rows_};
  }

  std::size_t rows_;
  std::unique_ptr<std::byte[]> storage_;
};

using TableBlock = std::variant<std::shared_ptr<const StringBlock>, std::shared_ptr<const FactBlock>>;

// At most kCapacity decoded blocks of one module, keyed by (section id, block number), holding
// at most kByteBudget bytes together; the least recently used one leaves first, and a block
// larger than the budget is never kept. Every lookup and insertion takes a fresh stamp from
// use_counter; `order` keeps the keys by stamp (oldest first) so that eviction costs O(1).
// Callers hold the module's cache lock. The map and list nodes come from a pool of the cache's
// own, so that they share no memory with what other threads are writing and are never freed
// to another thread's heap.
struct BlockCache {
  static constexpr std::size_t kCapacity = 256;
  static constexpr std::size_t kByteBudget = std::size_t{64} << 20;

  struct Entry {
    TableBlock block;
    std::uint64_t stamp;
    std::pmr::list<std::uint64_t>::iterator position;  // in `order`
    std::size_t bytes;                                 // block_memory of `block`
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

  // Whether the cache may hold `key`; false means it certainly does not. Needs no lock, so
  // that looking for a block the cache lacks, the common case, need not take it. A block
  // cached or evicted meanwhile by another thread may be missed, which costs only a decode.
  bool may_hold(std::uint64_t key) const {
    return presence[presence_place(key)].load(std::memory_order_relaxed) != 0;
  }
  // Callers hold the lock: counts a key entering or leaving `entries`.
  void count_in(std::uint64_t key) { presence[presence_place(key)].fetch_add(1, std::memory_order_relaxed); }
  void count_out(std::uint64_t key) { presence[presence_place(key)].fetch_sub(1, std::memory_order_relaxed); }

  BlockCache() { entries.reserve(kCapacity); }
  BlockCache(const BlockCache&) = delete;
  BlockCache& operator=(const BlockCache&) = delete;

 private:
  std::pmr::unsynchronized_pool_resource nodes_;  // before the containers that draw on it

 public:
  std::pmr::unordered_map<std::uint64_t, Entry> entries{&nodes_};
  std::pmr::list<std::uint64_t> order{&nodes_};
  std::uint64_t use_counter = 0;
  std::size_t held_bytes = 0;  // sum of the entries' bytes

 private:
  static constexpr int kPresencePlaceBits = 12;
  static std::size_t presence_place(std::uint64_t key) {
    return (key * 0x9E3779B97F4A7C15ull) >> (64 - kPresencePlaceBits);
  }
  // How many cached keys fall on each place; changed only under the cache lock.
  std::array<std::atomic<std::uint16_t>, std::size_t{1} << kPresencePlaceBits> presence{};
};

}  // namespace tolvaran
