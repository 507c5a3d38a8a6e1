#pragma once
// A least-recently-used cache of decompressed document-store blocks, keyed by the block's
// offset in the store, with hit and miss counters. Guarded by its own lock, so readers on
// several threads may share it.
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/storage/owned_bytes.h"

namespace orvalin {

class BlockCache {
 public:
  // Room for `capacity` blocks; must be at least 1 (a capacity of 0 means no cache at all).
  explicit BlockCache(std::size_t capacity) : capacity_(capacity) {}

  std::size_t capacity() const { return capacity_; }
  std::size_t len() const;
  std::uint64_t hits() const;
  std::uint64_t misses() const;

  // The block at `offset`, now the most recently used; counts a hit or a miss.
  std::optional<OwnedBytes> get(std::uint64_t offset);
  // Stores a block, dropping the least recently used one when the cache is full.
  void put(std::uint64_t offset, OwnedBytes block);

 private:
  using Entry = std::pair<std::uint64_t, OwnedBytes>;

  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<std::uint64_t, std::list<Entry>::iterator> by_offset_;
  std::uint64_t hits_ = 0;
  std::uint64_t misses_ = 0;
};

}  // namespace orvalin
