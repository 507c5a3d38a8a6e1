/*
 * Keeps blocks in a list ordered by use and a map from offset to list node, both changed under one
 * mutex so that they name the same blocks. A hit or an overwrite moves the node to the front; a
 * new offset at full capacity evicts the back.
 */
#include "engine/store/block_cache.h"

namespace orvalin {

std::size_t BlockCache::len() const {
  std::lock_guard lock(mutex_);
  return order_.size();
}

std::uint64_t BlockCache::hits() const {
  std::lock_guard lock(mutex_);
  return hits_;
}

std::uint64_t BlockCache::misses() const {
  std::lock_guard lock(mutex_);
  return misses_;
}

std::optional<OwnedBytes> BlockCache::get(std::uint64_t offset) {
  std::lock_guard lock(mutex_);
  const auto found = by_offset_.find(offset);
  if (found == by_offset_.end()) {
    ++misses_;
    return std::nullopt;
  }
  ++hits_;
  // Splicing relinks the node without invalidating its iterator, so the map needs no update.
  order_.splice(order_.begin(), order_, found->second);
  return found->second->second;
}

void BlockCache::put(std::uint64_t offset, OwnedBytes block) {
  std::lock_guard lock(mutex_);
  if (const auto found = by_offset_.find(offset); found != by_offset_.end()) {
    found->second->second = std::move(block);
    order_.splice(order_.begin(), order_, found->second);
    return;
  }
  if (order_.size() >= capacity_ && !order_.empty()) {
    // The map entry goes first, as its key is read from the node being dropped.
    by_offset_.erase(order_.back().first);
    order_.pop_back();
  }
  order_.emplace_front(offset, std::move(block));
  by_offset_.emplace(offset, order_.begin());
}

}  // namespace orvalin
