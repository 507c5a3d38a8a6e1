// Parsing decoded blocks and the least-recently-used block cache.
#include <gtest/gtest.h>

#include "src/modules/block_reader.h"

namespace tolvaran {
namespace {

TEST(StringBlock, SplitsRowsAndRefusesOverrun) {
  auto block = parse_string_block({0x02, 'A', 'B', 0x00});
  ASSERT_TRUE(block);
  ASSERT_EQ(block->rows.size(), 2u);
  EXPECT_EQ(block->rows[0], (std::pair<std::uint32_t, std::uint32_t>{1, 3}));
  EXPECT_EQ(block->rows[1], (std::pair<std::uint32_t, std::uint32_t>{4, 4}));
  EXPECT_FALSE(parse_string_block({0x03, 'A', 'B'}));
  EXPECT_TRUE(parse_string_block({})->rows.empty());
}

std::vector<std::uint8_t> fact_block_bytes(std::uint32_t n, std::vector<std::uint8_t> subjects, std::size_t column_bytes) {
  std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(n), 0, 0, 0};
  out.insert(out.end(), subjects.begin(), subjects.end());
  out.resize(out.size() + column_bytes);
  return out;
}

TEST(FactBlock, DecodesColumns) {
  // Three rows: subjects 7, 7, 10 from the deltas 7, 0, 3.
  std::vector<std::uint8_t> bytes = {3, 0, 0, 0, 7, 0, 3};
  const std::uint8_t relations[] = {0x01, 0x00, 0xFF, 0xFF, 0x02, 0x00};
  bytes.insert(bytes.end(), std::begin(relations), std::end(relations));
  const std::uint8_t objects[] = {0x01, 0xFF, 0x34, 0x00, 0xFF, 0x12, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00};
  bytes.insert(bytes.end(), std::begin(objects), std::end(objects));
  const std::uint8_t confidences[] = {255, 0, 128};
  bytes.insert(bytes.end(), std::begin(confidences), std::end(confidences));
  const std::uint8_t sources[] = {5, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 1};
  bytes.insert(bytes.end(), std::begin(sources), std::end(sources));
  const std::uint8_t evidence[] = {0, 3, 255};
  bytes.insert(bytes.end(), std::begin(evidence), std::end(evidence));

  auto block = parse_fact_block(bytes);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->subjects, (std::vector<std::uint32_t>{7, 7, 10}));
  EXPECT_EQ(block->relations, (std::vector<std::int16_t>{1, -1, 2}));
  EXPECT_EQ(block->objects, (std::vector<std::uint32_t>{1, 0xFFFFFFFF, 0x1234}));
  EXPECT_EQ(block->confidences, (std::vector<std::uint8_t>{255, 0, 128}));
  EXPECT_EQ(block->sources, (std::vector<std::uint32_t>{5, 0xFFFFFFFF, 0x01000000}));
  EXPECT_EQ(block->evidence, (std::vector<std::uint8_t>{0, 3, 255}));
}

TEST(FactBlock, RefusesTooManyRowsOrOverrunningColumns) {
  EXPECT_FALSE(parse_fact_block(std::vector<std::uint8_t>{1, 0, 0}));
  // 10 rows need 130 bytes; 129 is too few.
  EXPECT_FALSE(parse_fact_block(fact_block_bytes(10, std::vector<std::uint8_t>(10, 1), 129 - 14)));
  EXPECT_TRUE(parse_fact_block(fact_block_bytes(10, std::vector<std::uint8_t>(10, 1), 120)));
  // Long subject numbers push the columns past the end.
  EXPECT_FALSE(parse_fact_block(fact_block_bytes(2, {0x80, 0x80, 0x01, 0x80, 0x01}, 22)));
  // A huge declared count in a small block is refused before anything is allocated.
  EXPECT_FALSE(parse_fact_block(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

TableBlock tagged(std::uint32_t tag) {
  auto block = std::make_shared<StringBlock>();
  block->bytes = {static_cast<std::uint8_t>(tag)};
  return std::shared_ptr<const StringBlock>(block);
}

TEST(BlockCache, EvictsExactlyTheLeastRecentlyUsedAt256) {
  BlockCache cache;
  for (std::uint32_t k = 0; k < 256; ++k) cache_block(cache, 7, k, tagged(k));
  EXPECT_EQ(cache.entries.size(), 256u);

  // A lookup refreshes block 0 (what the loaders do under the lock).
  ASSERT_NE(cache.touch(BlockCache::key(7, 0)), nullptr);
  cache_block(cache, 7, 256, tagged(0));
  EXPECT_EQ(cache.entries.size(), 256u);
  EXPECT_TRUE(cache.entries.contains(BlockCache::key(7, 0)));
  EXPECT_FALSE(cache.entries.contains(BlockCache::key(7, 1)));

  // Same block number, other section: a separate entry.
  cache_block(cache, 8, 0, tagged(1));
  EXPECT_TRUE(cache.entries.contains(BlockCache::key(7, 0)));
  EXPECT_TRUE(cache.entries.contains(BlockCache::key(8, 0)));
  EXPECT_FALSE(cache.entries.contains(BlockCache::key(7, 2)));
  EXPECT_EQ(cache.entries.size(), 256u);

  // Replacing a cached key when full still evicts exactly one, the oldest.
  cache_block(cache, 7, 10, tagged(9));
  EXPECT_TRUE(cache.entries.contains(BlockCache::key(7, 10)));
  EXPECT_FALSE(cache.entries.contains(BlockCache::key(7, 3)));
  EXPECT_EQ(cache.entries.size(), 255u);
  EXPECT_EQ(cache.order.size(), cache.entries.size());
}

}  // namespace
}  // namespace tolvaran
