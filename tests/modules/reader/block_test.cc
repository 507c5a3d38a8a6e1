// Parsing decoded blocks and the least-recently-used block cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/modules/block_reader.h"

namespace tolvaran {
namespace {

std::vector<std::string> rows_of(const StringBlock& block) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < block.row_count(); ++i) rows.emplace_back(block.row(i));
  return rows;
}

TEST(StringBlock, SplitsRowsAndRefusesOverrunOrAnotherRowCount) {
  auto block = parse_string_block({0x02, 'A', 'B', 0x00}, 2);
  ASSERT_TRUE(block);
  EXPECT_EQ(rows_of(*block), (std::vector<std::string>{"AB", ""}));
  EXPECT_EQ(block->row_offsets, (std::vector<std::uint32_t>{0, 3, 4}));  // one 32-bit offset a row, then the end
  // A length prefix of two bytes, and one cut off by the block's end (an empty last row).
  std::vector<std::uint8_t> long_row = {0x81, 0x01};
  long_row.resize(2 + 129, 'x');
  long_row.push_back(0x80);
  EXPECT_EQ(rows_of(*parse_string_block(long_row, 2)), (std::vector<std::string>{std::string(129, 'x'), ""}));

  EXPECT_FALSE(parse_string_block({0x03, 'A', 'B'}, 1));
  EXPECT_EQ(parse_string_block({}, 0)->row_count(), 0u);
  // The block index says how many rows a block holds; more or fewer make it damaged.
  EXPECT_FALSE(parse_string_block({0x02, 'A', 'B', 0x00}, 1));
  EXPECT_FALSE(parse_string_block({0x02, 'A', 'B', 0x00}, 3));
  EXPECT_FALSE(parse_string_block(std::vector<std::uint8_t>(1000, 0), 1));
}

// Bytes that arrive in pieces split into the same rows as the whole block, and a block with
// too many rows is refused on its first piece.
TEST(StringBlock, SplitsRowsAsTheBytesArrive) {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) {
    expected.emplace_back(static_cast<std::size_t>(i * 7), static_cast<char>('a' + i % 26));
    if (i * 7 >= 128) bytes.push_back(static_cast<std::uint8_t>(0x80 | ((i * 7) & 0x7F)));
    bytes.push_back(static_cast<std::uint8_t>(i * 7 >= 128 ? (i * 7) >> 7 : i * 7));
    bytes.insert(bytes.end(), expected.back().begin(), expected.back().end());
  }
  for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{13}}) {
    SCOPED_TRACE(piece);
    StringRowSplitter splitter(40);
    for (std::size_t end = piece; end < bytes.size(); end += piece) ASSERT_TRUE(splitter.take(Bytes(bytes.data(), end)));
    auto block = splitter.finish(DecodedBytes(bytes.begin(), bytes.end()));
    ASSERT_TRUE(block);
    EXPECT_EQ(rows_of(*block), expected);
  }
  const std::vector<std::uint8_t> zeros(4096, 0);
  StringRowSplitter hostile(3);
  EXPECT_FALSE(hostile.take(Bytes(zeros.data(), 100)));
}

std::vector<std::uint8_t> fact_block_bytes(std::uint32_t n, std::vector<std::uint8_t> subjects, std::size_t column_bytes) {
  std::vector<std::uint8_t> out(4 + subjects.size() + column_bytes, 0);
  out[0] = static_cast<std::uint8_t>(n);
  std::copy(subjects.begin(), subjects.end(), out.begin() + 4);
  return out;
}

template <class T>
std::vector<std::remove_const_t<T>> as_vector(std::span<T> column) {
  return {column.begin(), column.end()};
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

  EXPECT_FALSE(parse_fact_block(bytes, 2));  // the block index says otherwise
  auto block = parse_fact_block(bytes, 3);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->row_count(), 3u);
  EXPECT_EQ(as_vector(block->subjects()), (std::vector<std::uint32_t>{7, 7, 10}));
  EXPECT_EQ(as_vector(block->relations()), (std::vector<std::int16_t>{1, -1, 2}));
  EXPECT_EQ(as_vector(block->objects()), (std::vector<std::uint32_t>{1, 0xFFFFFFFF, 0x1234}));
  EXPECT_EQ(as_vector(block->confidences()), (std::vector<std::uint8_t>{255, 0, 128}));
  EXPECT_EQ(as_vector(block->sources()), (std::vector<std::uint32_t>{5, 0xFFFFFFFF, 0x01000000}));
  EXPECT_EQ(as_vector(block->evidence()), (std::vector<std::uint8_t>{0, 3, 255}));
}

TEST(FactBlock, RefusesTooManyRowsOrOverrunningColumns) {
  EXPECT_FALSE(parse_fact_block(std::vector<std::uint8_t>{1, 0, 0}, 1));
  // 10 rows need 130 bytes; 129 is too few.
  EXPECT_FALSE(parse_fact_block(fact_block_bytes(10, std::vector<std::uint8_t>(10, 1), 129 - 14), 10));
  EXPECT_TRUE(parse_fact_block(fact_block_bytes(10, std::vector<std::uint8_t>(10, 1), 120), 10));
  // Long subject numbers push the columns past the end.
  EXPECT_FALSE(parse_fact_block(fact_block_bytes(2, {0x80, 0x80, 0x01, 0x80, 0x01}, 22), 2));
  // A huge declared count in a small block is refused before anything is allocated.
  EXPECT_FALSE(parse_fact_block(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, 0xFFFFFFFF));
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

// Lookups ask first, without the lock, whether the cache may hold a key: never "no" for a
// cached key, and "no" for nearly every key it does not hold.
TEST(BlockCache, TellsWithoutItsLockWhichKeysItCannotHold) {
  BlockCache cache;
  EXPECT_FALSE(cache.may_hold(BlockCache::key(7, 0)));
  for (std::uint32_t k = 0; k < 300; ++k) cache_block(cache, 7, k, tagged(k));  // the first 44 are evicted
  cache_block(cache, 7, 299, tagged(1));  // a replaced block stays held (and one more is evicted)
  ASSERT_EQ(cache.entries.size(), 255u);
  for (const auto& [key, entry] : cache.entries) EXPECT_TRUE(cache.may_hold(key));

  // Evict all of section 7; its keys are then held by none.
  for (std::uint32_t k = 0; k < 256; ++k) cache_block(cache, 9, k, tagged(k));
  int said_maybe = 0;
  for (std::uint32_t k = 0; k < 300; ++k) said_maybe += cache.may_hold(BlockCache::key(7, k)) ? 1 : 0;
  EXPECT_LT(said_maybe, 60);  // only keys that share a place with a cached one
  for (const auto& [key, entry] : cache.entries) EXPECT_TRUE(cache.may_hold(key));
}

// A string block of `bytes` heap bytes (reserved, never touched).
TableBlock sized(std::size_t bytes) {
  auto block = std::make_shared<StringBlock>();
  block->bytes.reserve(bytes);
  return std::shared_ptr<const StringBlock>(block);
}

TEST(BlockCache, HoldsAtMostItsByteBudget) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  static_assert(BlockCache::kByteBudget == 64 * kMiB);
  BlockCache cache;
  for (std::uint32_t k = 0; k < 3; ++k) cache_block(cache, 5, k, sized(20 * kMiB));
  ASSERT_NE(cache.touch(BlockCache::key(5, 0)), nullptr);  // block 1 is now the oldest

  // A fourth 20 MiB block passes the budget: the least recently used one goes.
  const auto dropped = cache_block(cache, 5, 3, sized(20 * kMiB));
  EXPECT_EQ(dropped.size(), 1u);
  EXPECT_FALSE(cache.entries.contains(BlockCache::key(5, 1)));
  EXPECT_EQ(cache.entries.size(), 3u);
  EXPECT_GE(cache.held_bytes, 60 * kMiB);
  EXPECT_LE(cache.held_bytes, BlockCache::kByteBudget);

  // One block of 40 MiB makes room by evicting the two oldest.
  EXPECT_EQ(cache_block(cache, 5, 4, sized(40 * kMiB)).size(), 2u);
  EXPECT_EQ(cache.entries.size(), 2u);
  EXPECT_TRUE(cache.entries.contains(BlockCache::key(5, 4)));
  EXPECT_TRUE(cache.entries.contains(BlockCache::key(5, 3)));

  // Replacing a key accounts for the block it replaces.
  cache_block(cache, 5, 4, sized(kMiB));
  EXPECT_LT(cache.held_bytes, 25 * kMiB);
  EXPECT_EQ(cache.entries.size(), 2u);

  // A block larger than the whole budget is used by its reader and never kept.
  EXPECT_TRUE(cache_block(cache, 5, 9, sized(BlockCache::kByteBudget + 1)).empty());
  EXPECT_FALSE(cache.entries.contains(BlockCache::key(5, 9)));
  EXPECT_EQ(cache.entries.size(), 2u);
}

}  // namespace
}  // namespace tolvaran
