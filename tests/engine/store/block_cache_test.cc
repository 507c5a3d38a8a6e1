// The document store's block cache drops the least recently used block when full.
#include <gtest/gtest.h>

#include "engine/store/block_cache.h"

namespace orvalin {
namespace {

OwnedBytes block(std::uint8_t tag) { return OwnedBytes::from_vector({tag}); }

TEST(BlockCache, EvictsTheLeastRecentlyUsed) {
  BlockCache cache(2);
  cache.put(10, block(1));
  cache.put(20, block(2));
  ASSERT_TRUE(cache.get(10).has_value());  // 10 is now the most recent
  cache.put(30, block(3));                 // so 20 goes
  EXPECT_FALSE(cache.get(20).has_value());
  ASSERT_TRUE(cache.get(10).has_value());
  EXPECT_EQ((*cache.get(30))[0], 3);
  cache.put(30, block(4));  // replacing keeps the size
  EXPECT_EQ(cache.len(), 2u);
  EXPECT_EQ((*cache.get(30))[0], 4);
  EXPECT_EQ(cache.hits(), 4u);
  EXPECT_EQ(cache.misses(), 1u);
}

}  // namespace
}  // namespace orvalin
