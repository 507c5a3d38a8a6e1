// Optional indexes written by the kit against the docs written: both directions at block and
// group edges, sparse and dense blocks, blocks without values, dropped blocks and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/columnar/column_index/optional_index/optional_index.h"
#include "engine/columnar/column_index/optional_index/set_block.h"
#include "tools/engine_kit/columnar/column_index/optional_index_writer.h"

namespace orvalin {
namespace {

using Docs = std::vector<std::uint32_t>;

OptionalIndex open_optional_or_fail(const std::vector<std::uint8_t>& bytes) {
  auto index = open_optional_index(OwnedBytes::from_vector(bytes));
  if (!index) ADD_FAILURE() << index.error().message();
  return std::move(*index);
}

Docs range(std::uint32_t from, std::uint32_t to, std::uint32_t step = 1) {
  Docs docs;
  for (std::uint32_t d = from; d < to; d += step) docs.push_back(d);
  return docs;
}

Docs join(std::initializer_list<Docs> parts) {
  Docs all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Every answer of the index against the docs it was written from, at each doc, its neighbours,
// block and group edges and a few random docs.
void expect_optional_matches(const OptionalIndex& index, std::uint32_t num_rows, const Docs& docs) {
  ASSERT_EQ(index.num_rows(), num_rows);
  ASSERT_EQ(index.num_non_null_rows(), docs.size());
  ASSERT_EQ(index.block_metas().size(), (std::uint64_t{num_rows} + 65535) / 65536);
  Docs probes = {0, 1, 63, 64, 65, 127, 128, num_rows, num_rows + 1};
  for (std::uint32_t block = 0; block <= num_rows / 65536 + 1; ++block) {
    for (const std::uint32_t in_block : {0u, 1u, 63u, 64u, 65534u, 65535u}) probes.push_back(block * 65536 + in_block);
  }
  for (const std::uint32_t doc : docs) {
    probes.push_back(doc);
    probes.push_back(doc + 1);
    if (doc > 0) probes.push_back(doc - 1);
  }
  std::mt19937 random(7);
  for (int i = 0; i < 200 && num_rows > 0; ++i) probes.push_back(random() % num_rows);
  for (const std::uint32_t doc : probes) {
    const auto at = std::lower_bound(docs.begin(), docs.end(), doc);
    const auto rank = static_cast<std::uint32_t>(at - docs.begin());
    const bool has_value = at != docs.end() && *at == doc;
    EXPECT_EQ(index.value_row_of_doc(doc), has_value ? std::optional(rank) : std::nullopt) << "doc " << doc;
    EXPECT_EQ(index.rank_of_doc(doc), doc >= num_rows ? docs.size() : rank) << "doc " << doc;
  }
  for (std::uint32_t k = 0; k < docs.size(); ++k) ASSERT_EQ(index.doc_of_value_row(k), docs[k]) << "row " << k;
  Docs rows = range(0, static_cast<std::uint32_t>(docs.size()));
  index.value_rows_to_docs(rows);
  EXPECT_EQ(rows, docs);
  Docs every_third = range(0, static_cast<std::uint32_t>(docs.size()), 3);
  Docs expected;
  for (const std::uint32_t k : every_third) expected.push_back(docs[k]);
  index.value_rows_to_docs(every_third);
  EXPECT_EQ(every_third, expected);
}

struct Case {
  const char* name;
  std::uint32_t num_rows;
  Docs docs;
};

TEST(OptionalIndex, AnswersMatchTheDocsWritten) {
  std::mt19937 random(42);
  Docs scattered;
  for (std::uint32_t d = 0; d < 5 * 65536; ++d) {
    // Block 0 dense, block 1 sparse, block 2 empty, block 3 nearly full, block 4 sparse.
    const std::uint32_t block = d / 65536;
    const std::uint32_t per_mille[] = {300, 20, 0, 990, 1};
    if (random() % 1000 < per_mille[block]) scattered.push_back(d);
  }
  const std::vector<Case> cases = {
      {"no rows", 0, {}},
      {"rows without values", 70000, {}},
      {"one doc", 1, {0}},
      {"block edges", 200000, {0, 5, 65535, 65536, 131071, 131072}},
      {"5,119 values: sparse", 65536, range(0, 5119 * 12, 12)},
      {"5,120 values: dense", 65536, range(0, 5120 * 12, 12)},
      {"full dense block then more", 65536 * 2 + 10, join({range(0, 65536), range(65536, 65536 + 7000), {131072}})},
      {"blocks 0 and 3 only", 4 * 65536, join({{3, 9}, range(3 * 65536, 3 * 65536 + 6000, 2)})},
      {"partial last block", 65537, {65535, 65536}},
      {"mixed", 5 * 65536 - 3, scattered},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_optional_matches(open_optional_or_fail(kit::write_optional_index(c.num_rows, c.docs)), c.num_rows, c.docs);
  }
}

TEST(OptionalIndex, BlockFormsFollowTheValueCount) {
  const auto sparse = kit::write_optional_index(65536, range(0, 5119));
  const auto dense = kit::write_optional_index(65536, range(0, 5120));
  // VInt of 65,536 (3 bytes) | data | one meta | count
  EXPECT_EQ(sparse.size(), 3 + 10238 + 4 + 2);
  EXPECT_EQ(dense.size(), 3 + kDenseBlockBytes + 4 + 2);
  EXPECT_EQ(open_optional_or_fail(sparse).block_metas()[0].kind, SetBlockKind::Sparse);
  EXPECT_EQ(open_optional_or_fail(dense).block_metas()[0].kind, SetBlockKind::Dense);

  const auto full = open_optional_or_fail(kit::write_optional_index(3 * 65536, join({range(0, 65536), {65536 + 4}})));
  const auto& metas = full.block_metas();
  EXPECT_EQ(metas[0].num_vals, 0);  // 65,536 modulo 65,536
  EXPECT_EQ(full.value_row_of_doc(65535), 65535u);
  EXPECT_EQ(metas[1].non_null_rows_before_block, 65536u);
  EXPECT_EQ(metas[2].non_null_rows_before_block, 65537u);
  EXPECT_EQ(metas[2].kind, SetBlockKind::Sparse);
  EXPECT_EQ(metas[2].num_vals, 0);
}

TEST(OptionalIndex, ValuesOfDroppedBlocksAreNotCounted) {
  // Two blocks cover 65,537 rows; the stored block 2 lies past them and is dropped.
  const auto index = open_optional_or_fail(kit::write_optional_index(65537, {1, 65536, 2 * 65536 + 5, 2 * 65536 + 6}));
  EXPECT_EQ(index.block_metas().size(), 2u);
  EXPECT_EQ(index.num_non_null_rows(), 2u);
  EXPECT_EQ(index.rank_of_doc(65537), 2u);
  EXPECT_EQ(index.doc_of_value_row(1), 65536u);
  EXPECT_EQ(index.value_row_of_doc(2 * 65536 + 5), std::nullopt);

  // A meta for block 0 after one for block 1 cuts the list back to block 0: block 1's two values
  // are dropped, while its bytes still come first in the block data.
  const std::vector<std::uint8_t> bytes = {
      0x00, 0x00, 0x88,        // num_rows 131,072 (two blocks)
      7, 0, 9, 0,              // block 1's rows 7 and 9
      4, 0,                    // block 0's row 4
      1, 0, 1, 0,              // block 1, 2 values
      0, 0, 0, 0,              // block 0, 1 value
      2, 0};
  const auto cut = open_optional_or_fail(bytes);
  EXPECT_EQ(cut.num_non_null_rows(), 1u);
  EXPECT_EQ(cut.value_row_of_doc(4), 0u);
  EXPECT_EQ(cut.value_row_of_doc(65536 + 7), std::nullopt);
  EXPECT_EQ(cut.doc_of_value_row(0), 4u);
  EXPECT_EQ(cut.rank_of_doc(100000), 1u);
}

TEST(OptionalIndex, DamagedGroupRanksStayInsideTheValues) {
  // One dense block of 6,000 docs (0 to 5,999); group 1's stored rank raised to 65,000.
  auto bytes = kit::write_optional_index(65536, range(0, 6000));
  const std::size_t group_1_rank = 3 + 10 + 8;  // after the 3-byte row count and group 0
  bytes[group_1_rank] = 0xE8;
  bytes[group_1_rank + 1] = 0xFD;
  const auto index = open_optional_or_fail(bytes);
  EXPECT_EQ(index.value_row_of_doc(63), 63u);
  EXPECT_EQ(index.value_row_of_doc(64), std::nullopt);
  EXPECT_EQ(index.rank_of_doc(100), 6000u);
  EXPECT_EQ(index.rank_of_doc(6000), 6000u);
  // Selecting past a group's bits lands inside the block, never outside it.
  EXPECT_LT(index.doc_of_value_row(5999), 65536u + 64);
}

TEST(OptionalIndex, DamagedStructureIsRefusedAtOpening) {
  struct Refusal {
    const char* name;
    std::vector<std::uint8_t> bytes;
    IoErrorKind kind;
    std::string message;
  };
  auto short_block = kit::write_optional_index(100, {1, 2, 3});
  short_block.erase(short_block.begin() + 1);  // one byte of block data gone
  auto dense_cut = kit::write_optional_index(65536, range(0, 6000));
  dense_cut.erase(dense_cut.begin() + 100);
  const std::vector<Refusal> refusals = {
      {"empty", {}, IoErrorKind::InvalidData, "optional index of 0 bytes has no room for its 2-byte block count"},
      {"one byte", {0x80}, IoErrorKind::InvalidData, "optional index of 1 bytes has no room for its 2-byte block count"},
      {"unfinished row count", {0x05, 0x06, 0, 0}, IoErrorKind::InvalidData, "Reach end of buffer while reading VInt"},
      {"metas past the row count", {0x85, 0, 0, 0, 1, 0}, IoErrorKind::InvalidData,
       "optional index of 6 bytes cannot hold its 1 block metas after its row count"},
      {"sparse data cut", short_block, IoErrorKind::InvalidData,
       "block 0 of the optional index needs bytes 0 to 6, past its 5 bytes of block data"},
      {"dense data cut", dense_cut, IoErrorKind::InvalidData,
       "block 0 of the optional index needs bytes 0 to 10240, past its 10239 bytes of block data"},
      {"more values than rows", kit::write_optional_index(2, {0, 1, 2}), IoErrorKind::InvalidData,
       "optional index of 2 rows holds at least 3 values"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    const auto index = open_optional_index(OwnedBytes::from_vector(r.bytes));
    ASSERT_FALSE(index);
    EXPECT_EQ(index.error().kind(), r.kind);
    EXPECT_EQ(index.error().message(), r.message);
  }
}

}  // namespace
}  // namespace orvalin
