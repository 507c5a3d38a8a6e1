// Row lookups over writer-built modules with many small blocks, the block cache in use, and
// many threads reading one module at once.
#include <gtest/gtest.h>

#include <thread>

#include <fmt/format.h>

#include "src/modules/block_reader.h"
#include "src/modules/row_lookups.h"
#include "tests/modules/reader/module_fixture.h"

namespace tolvaran::testing {
namespace {

// Entities "e000" ... "e099"; entity i has i % 4 facts with object (i + 1) % 100; every table is
// cut into blocks of 3 rows (statements and names: 1) so that lookups cross blocks.
writer::ModuleDescription many_blocks_description() {
  writer::ModuleDescription description;
  description.relations = {{"LINKS_TO", {"links to"}}};
  for (int i = 0; i < 100; ++i) description.entities.push_back(fmt::format("e{:03}", i));
  description.entities.push_back("app");
  description.entities.push_back("apple");
  for (int i = 0; i < 100; ++i) {
    description.sources.push_back({fmt::format("Source {}", i), fmt::format("https://example.org/{}", i)});
    for (int k = 0; k < i % 4; ++k)
      description.facts.push_back({fmt::format("e{:03}", i), "LINKS_TO", fmt::format("e{:03}", (i + 1) % 100),
                            static_cast<double>(k) / 3.0, static_cast<std::uint8_t>(k), static_cast<std::uint32_t>(i),
                            fmt::format("fact {} of e{:03}.", k, i)});
  }
  description.aliases = {{"apple\xFF", "apple"}};
  for (std::uint16_t id : {6, 7, 8, 9, 10}) description.blocks.rows_per_block[id] = 3;
  description.blocks.rows_per_block[5] = 1;  // statements and names: more blocks than the cache holds
  description.blocks.rows_per_block[8] = 1;
  return description;
}

class RowLookupTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    built_ = writer::build_module(many_blocks_description()).value();
    module_ = open_module(write("m.qem", built_.image), default_module_key()).value();
  }
  const ModuleTable& table(qem::TableSlot slot) const { return *module_->table(slot); }
  std::uint32_t entity(const std::string& name) const { return built_.entity_ids.at(name); }

  writer::BuiltModule built_;
  ModuleHandle module_;
};

TEST_F(RowLookupTest, RowsByIdAcrossBlocks) {
  const ModuleTable& names = table(qem::kEntityNameTable);
  const std::uint32_t total = names.row_count();
  ASSERT_EQ(total, 102u);
  EXPECT_GT(names.block_count(), 30u);
  EXPECT_EQ(read_row_bytes(*module_, names, total - 1), "e099");  // names sort after "app", "apple"
  EXPECT_FALSE(read_row_bytes(*module_, names, total));
  for (int i : {0, 1, 2, 3, 50, 99}) {
    const std::string name = fmt::format("e{:03}", i);
    EXPECT_EQ(read_row_bytes(*module_, names, entity(name)), name);
  }
}

TEST_F(RowLookupTest, RowsByKey) {
  const ModuleTable& names = table(qem::kEntityNameTable);
  const auto app = find_row_by_key(*module_, names, "app");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->first, entity("app"));
  EXPECT_EQ(app->second, "app");
  EXPECT_EQ(find_row_by_key(*module_, names, "e042")->first, entity("e042"));
  EXPECT_FALSE(find_row_by_key(*module_, names, "aa"));  // before the first key
  EXPECT_FALSE(find_row_by_key(*module_, names, "e0425"));
  EXPECT_FALSE(find_row_by_key(*module_, names, "zzz"));

  // A surface row is "text NUL id": found by its text, returned whole.
  const auto surface = find_row_by_key(*module_, table(qem::kSurfaceTable), "apple\xFF");
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->second.substr(0, 7), std::string("apple\xFF\0", 7));
}

// Keys by a prefix, in key order, across blocks of one row each, up to a limit.
TEST_F(RowLookupTest, RowsByKeyPrefix) {
  const ModuleTable& names = table(qem::kEntityNameTable);
  const auto ids = [&](std::string_view prefix, std::size_t limit) {
    return find_rows_by_key_prefix(*module_, names, prefix, limit);
  };
  EXPECT_EQ(ids("app", 10), (std::vector<std::uint32_t>{entity("app"), entity("apple")}));
  EXPECT_EQ(ids("appl", 10), (std::vector<std::uint32_t>{entity("apple")}));
  const std::vector<std::uint32_t> tens = ids("e04", 100);
  ASSERT_EQ(tens.size(), 10u);
  EXPECT_EQ(tens.front(), entity("e040"));
  EXPECT_EQ(tens.back(), entity("e049"));
  EXPECT_EQ(ids("e04", 3).size(), 3u);
  EXPECT_EQ(ids("e099", 10), (std::vector<std::uint32_t>{entity("e099")}));  // the last key
  EXPECT_TRUE(ids("aa", 10).empty());                                         // before the first key
  EXPECT_TRUE(ids("e0990", 10).empty());
  EXPECT_TRUE(ids("zzz", 10).empty());
  EXPECT_TRUE(ids("", 10).empty());
}

TEST_F(RowLookupTest, FactRowsAndEntityRanges) {
  for (int i : {1, 2, 3, 7, 98, 99}) {
    const std::uint32_t e = entity(fmt::format("e{:03}", i));
    const std::uint32_t first = find_first_fact_of_entity(*module_, e);
    const std::uint32_t end = std::max(first, find_first_fact_of_entity(*module_, e + 1));
    ASSERT_EQ(end - first, static_cast<std::uint32_t>(i % 4)) << i;
    for (std::uint32_t f = first; f < end; ++f) {
      const auto row = read_fact_row(*module_, f);
      ASSERT_TRUE(row);
      EXPECT_EQ(row->subject_id, e);
      EXPECT_EQ(row->object_id, entity(fmt::format("e{:03}", (i + 1) % 100)));
      EXPECT_EQ(row->source_id, static_cast<std::uint32_t>(i));
      EXPECT_EQ(row->relation_index, 0);
      EXPECT_GE(row->evidence, 1);
    }
  }
  EXPECT_EQ(find_first_fact_of_entity(*module_, 0), 0u);
  EXPECT_EQ(find_first_fact_of_entity(*module_, 5000), module_->fact_count);
  EXPECT_FALSE(read_fact_row(*module_, static_cast<std::uint32_t>(module_->fact_count)));

  const auto first_of_e003 = read_fact_row(*module_, find_first_fact_of_entity(*module_, entity("e003")));
  EXPECT_EQ(first_of_e003->confidence, 0.0f);
  EXPECT_EQ(first_of_e003->evidence, 1);  // stored 0 reads as 1
}

TEST_F(RowLookupTest, SourcesAndIdLists) {
  const auto source = read_source_row(*module_, 42);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->title, "Source 42");
  EXPECT_EQ(source->locator, "https://example.org/42");
  EXPECT_FALSE(read_source_row(*module_, 100));

  // e004 is the object of e003's three facts.
  const auto ids = read_id_list(*module_, entity("e004"), 200);
  ASSERT_EQ(ids.size(), 3u);
  for (std::uint32_t id : ids) EXPECT_EQ(read_fact_row(*module_, id)->subject_id, entity("e003"));
  EXPECT_EQ(read_id_list(*module_, entity("e004"), 2).size(), 2u);
  EXPECT_TRUE(read_id_list(*module_, entity("e001"), 200).empty());  // e000 has no facts
}

TEST_F(RowLookupTest, CacheHoldsAtMost256Blocks) {
  const ModuleTable& statements = table(qem::kStatementTable);
  const std::uint32_t blocks = static_cast<std::uint32_t>(statements.block_count());
  ASSERT_GT(blocks, 40u);
  const ModuleTable& names = table(qem::kEntityNameTable);
  for (std::uint32_t k = 0; k < names.block_count(); ++k) ASSERT_TRUE(load_string_block(*module_, names, k));
  for (std::uint32_t k = 0; k < blocks; ++k) ASSERT_TRUE(load_string_block(*module_, statements, k));
  for (std::uint32_t k = 0; k < table(qem::kFactTable).block_count(); ++k) ASSERT_TRUE(load_fact_block(*module_, k));
  EXPECT_FALSE(load_string_block(*module_, statements, blocks).get());  // past the last block
  std::lock_guard lock(module_->cache_lock());
  EXPECT_EQ(module_->block_cache().entries.size(), BlockCache::kCapacity);
}

// A damaged block reads as missing rows; the module's first such block writes one line naming
// it, and later failures of any of its blocks write none.
TEST_F(RowLookupTest, DamagedBlockReadsAsMissingIsNotCachedAndIsReportedOnce) {
  const writer::SectionPlacement* names = built_.section(qem::kEntityNameSection);
  const writer::SectionPlacement* facts = built_.section(qem::kFactSection);
  std::vector<std::uint8_t> image = built_.image;
  image[names->blocks[1].offset + 6] ^= 0xFF;  // inside block 1's zstd frame header
  image[facts->blocks[1].offset + 6] ^= 0xFF;
  const auto damaged = write("damaged.qem", image);
  const auto other = write("other.qem", image);
  auto module = open_module(damaged, default_module_key()).value();
  auto other_module = open_module(other, default_module_key()).value();
  const ModuleTable& table = *module->table(qem::kEntityNameTable);
  const ModuleTable& fact_table = *module->table(qem::kFactTable);
  ::testing::internal::CaptureStderr();
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(read_row_bytes(*module, table, table.first_row_ids[1]));
    EXPECT_FALSE(read_fact_row(*module, fact_table.first_row_ids[1]));
    std::lock_guard lock(module->cache_lock());
    EXPECT_TRUE(module->block_cache().entries.empty());
  }
  EXPECT_TRUE(read_row_bytes(*module, table, 0));
  EXPECT_FALSE(read_fact_row(*other_module, fact_table.first_row_ids[1]));
  const std::string tail = " that could not be decoded; its rows are left out\n";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "skipped a block of " + damaged.string() + tail + "skipped a block of " + other.string() + tail);
}

// Threads read names, statements (more blocks than the cache holds, so blocks are evicted and
// decoded again while others read them, often the same block at once) and facts; every row
// must be the one read alone, and the cache must stay within its bounds.
TEST_F(RowLookupTest, ManyThreadsReadOneModule) {
  const ModuleTable& names = table(qem::kEntityNameTable);
  const ModuleTable& statements = table(qem::kStatementTable);
  ASSERT_GT(names.block_count() + statements.block_count(), BlockCache::kCapacity / 4);
  std::vector<std::string> expected_names, expected_statements;
  std::vector<std::uint32_t> expected_subjects;
  for (std::uint32_t r = 0; r < names.row_count(); ++r) expected_names.push_back(read_row_bytes(*module_, names, r).value());
  for (std::uint32_t r = 0; r < statements.row_count(); ++r)
    expected_statements.push_back(read_row_bytes(*module_, statements, r).value());
  for (std::uint32_t f = 0; f < module_->fact_count; ++f) expected_subjects.push_back(read_fact_row(*module_, f)->subject_id);

  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 400; ++round) {
        const auto n = static_cast<std::uint32_t>((round * 31 + t * 17) % expected_names.size());
        if (read_row_bytes(*module_, names, n) != expected_names[n]) ++mismatches;
        // Threads walk the statements in step, so that they often want the same block at once.
        const auto s = static_cast<std::uint32_t>((round * 7 + t % 2) % expected_statements.size());
        const auto statement = read_row_view(*module_, statements, s);
        if (!statement || statement->bytes != expected_statements[s]) ++mismatches;
        const auto f = static_cast<std::uint32_t>((round + t) % expected_subjects.size());
        const auto fact = read_fact_row(*module_, f);
        if (!fact || fact->subject_id != expected_subjects[f]) ++mismatches;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);

  std::lock_guard lock(module_->cache_lock());
  const BlockCache& cache = module_->block_cache();
  EXPECT_LE(cache.entries.size(), BlockCache::kCapacity);
  EXPECT_EQ(cache.order.size(), cache.entries.size());
  std::size_t held = 0;
  for (const auto& [key, entry] : cache.entries) {
    held += block_memory(entry.block);
    EXPECT_TRUE(cache.may_hold(key));
  }
  EXPECT_EQ(cache.held_bytes, held);
}

// Each thread remembers the blocks it read last. Once a module is gone, the thread's next
// block read (of any module) lets go of the blocks it remembers of that module.
TEST_F(RowLookupTest, AThreadLetsGoOfTheBlocksOfModulesThatAreGone) {
  std::thread([&] {
    ModuleHandle gone = open_module(write("gone.qem", built_.image), default_module_key()).value();
    std::weak_ptr<const StringBlock> block = load_string_block(*gone, *gone->table(qem::kEntityNameTable), 0);
    ASSERT_FALSE(block.expired());  // held by the module's cache and by this thread
    gone.reset();
    ASSERT_TRUE(read_row_bytes(*module_, table(qem::kEntityNameTable), 0));
    EXPECT_TRUE(block.expired());
  }).join();
}

// A row view keeps its block alive after the cache lets the block go.
TEST_F(RowLookupTest, RowViewOutlivesEviction) {
  const ModuleTable& statements = table(qem::kStatementTable);
  const auto first = read_row_view(*module_, statements, 0);
  ASSERT_TRUE(first);
  const std::string copy(first->bytes);
  const ModuleTable& names = table(qem::kEntityNameTable);
  for (std::uint32_t r = 1; r < statements.row_count(); ++r) ASSERT_TRUE(read_row_view(*module_, statements, r));
  for (std::uint32_t r = 0; r < names.row_count(); ++r) ASSERT_TRUE(read_row_view(*module_, names, r));
  for (std::uint32_t f = 0; f < module_->fact_count; ++f) ASSERT_TRUE(read_fact_row(*module_, f));
  {
    std::lock_guard lock(module_->cache_lock());
    ASSERT_FALSE(module_->block_cache().entries.contains(BlockCache::key(qem::kStatementSection, 0)));
  }
  EXPECT_EQ(first->bytes, copy);
  EXPECT_EQ(read_row_bytes(*module_, statements, 0), copy);
}

// Rows given byte for byte, not as the writer would make them.
TEST_F(RowLookupTest, ExactRowBytes) {
  writer::ModuleDescription description = herbs_description();
  description.header.salt = kFixedSalt;
  description.section_overrides = {
      raw_table(qem::kIdListSection, {{0x05, 0x03, 0x0A}, {}, {0x85}}, false),
      raw_table(qem::kSourceSection, {{0x05, 0x00, 'T', 'i', 't'}, {0x85}, {0x05}, {0x01, 0x09, 'A', 0, 'u', 0xFF}}, false),
  };
  auto module = open_module(write("exact.qem", build_image(description)), default_module_key()).value();

  EXPECT_EQ(read_id_list(*module, 0, 200), (std::vector<std::uint32_t>{5, 8, 18}));
  EXPECT_EQ(read_id_list(*module, 0, 2), (std::vector<std::uint32_t>{5, 8}));
  EXPECT_TRUE(read_id_list(*module, 1, 200).empty());
  EXPECT_EQ(read_id_list(*module, 2, 200), std::vector<std::uint32_t>{5});  // a cut-off number ends at the row's end
  EXPECT_TRUE(read_id_list(*module, 3, 200).empty());                      // no such row

  const auto titled = read_source_row(*module, 0);
  ASSERT_TRUE(titled);
  EXPECT_EQ(titled->title, "Tit");
  EXPECT_EQ(titled->locator, "");
  EXPECT_FALSE(read_source_row(*module, 1));  // the leading number runs to the row's end
  EXPECT_FALSE(read_source_row(*module, 2));  // no byte after the number
  const auto lossy = read_source_row(*module, 3);
  ASSERT_TRUE(lossy);
  EXPECT_EQ(lossy->title, "A");
  EXPECT_EQ(lossy->locator, "u\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tolvaran::testing
