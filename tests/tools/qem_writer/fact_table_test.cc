// Fact blocks and block cutting, read back with the plain decoder.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "tests/tools/module_decoder.h"
#include "tests/tools/qem_writer/small_module.h"
#include "tools/qem_writer/module_builder.h"
#include "tools/qem_writer/table_rows.h"

namespace tolvaran::testing {
namespace {

using writer::ModuleDescription;

constexpr std::uint32_t kNone = 0xFFFFFFFF;

std::vector<FactRow> all_facts(const DecodedTable& table) {
  std::vector<FactRow> rows;
  for (const auto& block : table.blocks) {
    const auto block_rows = fact_rows(block);
    rows.insert(rows.end(), block_rows.begin(), block_rows.end());
  }
  return rows;
}

ByteVector big_endian(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

TEST(FactTable, RowsSortedBySubjectWithResolvedColumns) {
  const ModuleDescription description = small_module();
  auto built = writer::build_module(description);
  ASSERT_TRUE(built) << built.error().message;
  EXPECT_EQ(built->fact_ids, (std::vector<std::uint32_t>{3, 1, 0, 2, 4}));

  const DecodedTable table = decode_table(built->image, 6, built->section_key);
  EXPECT_EQ(table.first_keys_flag, 1);
  // subject, relation, object, confidence byte, source, evidence; ginger's two facts keep input order.
  EXPECT_EQ(all_facts(table), (std::vector<FactRow>{
                                  {0, -1, kNone, 0, kNone, 0},  // curcumin, no relation, no object
                                  {1, 0, 3, 128, 0, 2},         // ginger TREATS nausea, 0.5
                                  {1, 0, 2, 51, 7, 255},        // source written as given
                                  {4, 1, 0, 255, 1, 3},         // turmeric CONTAINS curcumin
                                  {4, 0, 2, 204, 1, 1},
                              }));
  EXPECT_EQ(table.first_keys, std::vector<ByteVector>{big_endian(0)});
}

TEST(FactTable, RowsPerBlockRestartsSubjectDeltasInEveryBlock) {
  ModuleDescription description = small_module();
  description.blocks.rows_per_block[6] = 2;
  auto built = writer::build_module(description);
  ASSERT_TRUE(built) << built.error().message;
  const DecodedTable table = decode_table(built->image, 6, built->section_key);

  EXPECT_EQ(table.first_rows, (std::vector<std::uint32_t>{0, 2, 4, 5}));
  EXPECT_EQ(table.first_keys, (std::vector<ByteVector>{big_endian(0), big_endian(1), big_endian(4)}));
  ASSERT_EQ(table.blocks.size(), 3u);
  // The third block holds one row: count 1, subject 4 as an absolute number, then 12 column bytes.
  EXPECT_EQ(table.blocks[2], (ByteVector{1, 0, 0, 0, 4, 0, 0, 2, 0, 0, 0, 204, 1, 0, 0, 0, 1}));

  const auto* placed = built->section(6);
  ASSERT_EQ(placed->blocks.size(), 3u);
  EXPECT_EQ(placed->blocks[2].first_row, 4u);
  EXPECT_EQ(placed->blocks[2].offset + placed->blocks[2].length, placed->offset + placed->length);
  // Other tables keep the default cut.
  EXPECT_EQ(decode_table(built->image, 8, built->section_key).blocks.size(), 1u);
}

// Many entities with large ids: multi-byte LEB128 subjects and byte planes with every byte
// in use, cut by a small block size.
TEST(FactTable, TargetBlockSizeCutsLargeTablesInKeyOrder) {
  ModuleDescription description;
  constexpr int kEntities = 300;
  for (int i = 0; i < kEntities; ++i) {
    const std::string name = fmt::format("entity {:03}", i);
    description.facts.push_back({name, std::nullopt, fmt::format("entity {:03}", (i * 7) % kEntities), 1.0, 1,
                          static_cast<std::uint32_t>(i * 0x01010101u), fmt::format("Fact number {}.", i)});
    description.aliases.push_back({fmt::format("alias {}", i), name});
  }
  description.blocks.target_bytes = 256;
  auto built = writer::build_module(description);
  ASSERT_TRUE(built) << built.error().message;

  const DecodedTable facts = decode_table(built->image, 6, built->section_key);
  EXPECT_GT(facts.blocks.size(), 5u);
  const auto rows = all_facts(facts);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kEntities));
  for (std::size_t id = 0; id < rows.size(); ++id) {
    EXPECT_EQ(rows[id].subject, id);
    EXPECT_EQ(rows[id].object, (id * 7) % kEntities);
    EXPECT_EQ(rows[id].source, static_cast<std::uint32_t>(id * 0x01010101u));
  }
  for (std::size_t k = 0; k < facts.blocks.size(); ++k) {
    EXPECT_EQ(facts.first_keys[k], big_endian(facts.first_rows[k])) << "block " << k;
  }

  // Surfaces sort as bytes ("alias 10" before "alias 2"), across blocks as within them.
  const DecodedTable surfaces = decode_table(built->image, 9, built->section_key);
  EXPECT_GT(surfaces.blocks.size(), 1u);
  const auto surface_rows = table_rows(surfaces);
  ASSERT_EQ(surface_rows.size(), static_cast<std::size_t>(kEntities));
  EXPECT_TRUE(std::is_sorted(surface_rows.begin(), surface_rows.end()));
  for (std::size_t k = 0; k < surfaces.blocks.size(); ++k) {
    const ByteVector& first = surface_rows[surfaces.first_rows[k]];
    EXPECT_EQ(surfaces.first_keys[k], ByteVector(first.begin(), std::find(first.begin(), first.end(), 0)));
  }
}

TEST(FactTable, ConfidenceRoundsHalvesAwayFromZero) {
  // 0.1, 0.3, 0.5, 0.7 and 0.9 are the decimals that land exactly on a half; rounding half to
  // even would give 76 and 178 for 0.3 and 0.7, and 0 for 1/510.
  const std::pair<double, int> cases[] = {{0.0, 0},   {0.001, 0},   {1.0 / 510, 1}, {0.1, 26},  {0.3, 77},
                                          {0.5, 128}, {0.7, 179},   {0.9, 230},     {0.998, 254}, {1.0, 255}};
  for (const auto& [confidence, stored] : cases) EXPECT_EQ(writer::confidence_byte(confidence), stored) << confidence;
}

TEST(FactTable, EmptyModuleHasEmptyTables) {
  auto built = writer::build_module(ModuleDescription{});
  ASSERT_TRUE(built) << built.error().message;
  for (const std::uint16_t id : {5, 6, 7, 8, 9, 10}) {
    const DecodedTable table = decode_table(built->image, id, built->section_key);
    EXPECT_EQ(table.first_rows, std::vector<std::uint32_t>{0}) << id;
    EXPECT_EQ(table.offsets, std::vector<std::uint64_t>{0}) << id;
  }
  EXPECT_EQ(vocabulary_words(decode_section(built->image, 3, built->section_key, true)).size(), 0u);
}

}  // namespace
}  // namespace tolvaran::testing
