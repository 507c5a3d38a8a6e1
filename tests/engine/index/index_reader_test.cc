/*
 * Opens whole indexes, in memory and mapped from disk, and checks what the searcher then sees.
 * Control runs from a directory to an index, to a reader and to its searcher; opening the reader
 * needs the META lock, reads meta.json and opens the segments listed there as one generation. The
 * tests follow that chain when it succeeds, when a file is broken and when the lock is taken. They
 * also check which objects keep the records of the two inventories alive.
 */
#include "engine/index/index_reader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/storage/mmap_directory.h"
#include "tests/engine/index/index_fixture.h"
#include "tests/support/temp_folder.h"

namespace orvalin {
namespace {

using testing::IndexFiles;
using testing::SegmentSpec;

const std::string kFirst = testing::segment_id(1);
const std::string kSecond = testing::segment_id(2);

// Five docs with doc 1 deleted, then three docs.
std::vector<SegmentSpec> two_segments() {
  auto first = testing::sample_segment(kFirst, 5);
  first.deleted = {1};
  // Becomes part of the deletes file's name, which ends in .9.del, and comes back in the
  // searcher's generation.
  first.delete_opstamp = 9;
  return {first, testing::sample_segment(kSecond, 3)};
}

// The index is local to this function, so the returned reader has to hold whatever it needs by
// itself.
EngineResult<IndexReader> open_reader(const kit::RamDirectory& ram) {
  auto index = open_index(ram.box_clone());
  if (!index) return engine_failure(index.error());
  return open_index_reader(*index);
}

// A failed ASSERT leaves this helper but not the test that called it.
void expect_two_segments(const Searcher& searcher) {
  ASSERT_EQ(searcher.segment_readers().size(), 2u);
  EXPECT_EQ(searcher.segment_reader(0).segment_id().uuid_string(), kFirst);
  EXPECT_EQ(searcher.segment_reader(1).segment_id().uuid_string(), kSecond);
  EXPECT_EQ(searcher.store_readers().size(), 2u);
  // Five docs less one deleted, plus three, make 7; the total of 8 still includes the deleted doc.
  EXPECT_EQ(searcher.num_docs(), 7u);
  EXPECT_EQ(searcher.total_num_docs(), 8u);
  EXPECT_EQ(searcher.generation().generation_id, 0u);
  // A segment without deletes is recorded with no opstamp, even though its spec carries the number
  // 0.
  const SegmentDeleteOpstamps expected{{searcher.segment_reader(0).segment_id(), 9u},
                                       {searcher.segment_reader(1).segment_id(), std::nullopt}};
  EXPECT_EQ(searcher.generation().segments, expected);
  const auto body = searcher.segment_reader(1).inverted_index(testing::kBody);
  ASSERT_TRUE(body.has_value()) << body.error().message();
  EXPECT_EQ((*body)->total_num_tokens(), 9u);
}

TEST(IndexReader, OpensEverySegmentOfAnInMemoryIndex) {
  kit::RamDirectory ram;
  testing::put_all(ram, testing::write_index(two_segments()));
  const auto reader = open_reader(ram);
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  expect_two_segments(reader->searcher());
  // No options are given on opening, so this is the default size of the cache.
  EXPECT_EQ(reader->doc_store_cache_blocks(), 100u);
  EXPECT_NE(reader->searcher().store_readers()[0].cache, nullptr);
}

class IndexReaderOnDisk : public tolvaran::testing::TempFolderTest {};

TEST_F(IndexReaderOnDisk, OpensEverySegmentOfAMappedIndex) {
  for (const auto& [name, bytes] : testing::write_index(two_segments())) write(name, bytes);
  auto directory = open_mmap_directory(folder_);
  ASSERT_TRUE(directory.has_value());
  // The index takes ownership of the directory, which is why it is moved out of the result and
  // onto the heap.
  auto index = open_index(std::make_unique<MmapDirectory>(std::move(*directory)));
  ASSERT_TRUE(index.has_value()) << index.error().message();
  const auto reader = open_index_reader(*index);
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  expect_two_segments(reader->searcher());
  // The META lock was released once the segments were open.
  EXPECT_TRUE(index->directory().acquire_lock({".orvalin-meta.lock", false}).has_value());
}

// With no specs there are no segment files, just a meta.json with the schema. That is a valid
// index, not an error.
TEST(IndexReader, AnIndexWithoutSegmentsOpensEmpty) {
  kit::RamDirectory ram;
  testing::put_all(ram, testing::write_index({}));
  const auto reader = open_reader(ram);
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  EXPECT_TRUE(reader->searcher().segment_readers().empty());
  EXPECT_EQ(reader->searcher().num_docs(), 0u);
  EXPECT_TRUE(reader->searcher().generation().segments.empty());
}

TEST(IndexReader, ARepeatedSegmentIdIsOpenedTwiceAndRecordedOnceWithTheLaterOpstamp) {
  auto later = testing::sample_segment(kFirst, 3);
  later.deleted = {0};
  later.delete_opstamp = 4;
  kit::RamDirectory ram;
  // The specs share an id and hence the segment files; the deletes file is the one that only the
  // second adds. meta.json lists the segment twice, once without deletes and once with them.
  testing::put_all(ram, testing::write_index({testing::sample_segment(kFirst, 3), later}));
  const auto reader = open_reader(ram);
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  const Searcher searcher = reader->searcher();
  ASSERT_EQ(searcher.segment_readers().size(), 2u);
  // The first opening counts all 3 docs and the second 2, because doc 0 is deleted there.
  EXPECT_EQ(searcher.num_docs(), 5u);
  // The generation is keyed by segment id, so two openings leave one entry.
  ASSERT_EQ(searcher.generation().segments.size(), 1u);
  EXPECT_EQ(searcher.generation().segments.begin()->second, 4u);
}

// The store cases damage the second segment and leave the first readable, so a reader that skipped
// what it cannot open would pass with one segment. The whole opening has to fail instead.
TEST(IndexReader, OneBrokenSegmentFailsTheWholeIndex) {
  const struct {
    const char* label;
    std::string name;
    std::optional<testing::Bytes> bytes;  // removed when absent
    std::string message;
  } cases[] = {
      {"missing store", kSecond + ".store", std::nullopt,
       "Failed to open file for read: 'FileDoesNotExist(\"" + kSecond + ".store\")'"},
      {"unreadable store", kSecond + ".store", testing::footed({1, 2, 3}),
       "An IO error occurred: 'File corrupted. The file is smaller than Footer::SIZE_IN_BYTES (len=3).'"},
      {"invalid meta.json", "meta.json", testing::Bytes{'['}, ""},
  };
  for (const auto& c : cases) {
    kit::RamDirectory ram;
    testing::put_all(ram, testing::write_index(two_segments()));
    auto index = open_index(ram.box_clone());
    ASSERT_TRUE(index.has_value());
    // Damaged after the index was built, so the reader meets it.
    if (c.bytes) {
      ram.put(c.name, *c.bytes);
    } else {
      ASSERT_TRUE(ram.delete_file(c.name).has_value());
    }
    const auto reader = open_index_reader(*index);
    ASSERT_FALSE(reader.has_value()) << c.label;
    // An empty message marks a case where the failure is required but its text is not compared.
    if (!c.message.empty()) {
      EXPECT_EQ(reader.error().message(), c.message) << c.label;
    }
    // Nothing is left holding the lock or the segment records.
    EXPECT_TRUE(ram.acquire_lock({".orvalin-meta.lock", false}).has_value()) << c.label;
    EXPECT_EQ(index->inventory()->live_count(), 0u) << c.label;
  }
}

TEST(IndexReader, AHeldMetaLockIsALockFailure) {
  kit::RamDirectory ram;
  testing::put_all(ram, testing::write_index(two_segments()));
  auto index = open_index(ram.box_clone());
  ASSERT_TRUE(index.has_value());
  // The lock is taken through ram and met through the clone inside the index, so the two share
  // their locks. It stays taken for as long as held is in scope, which covers the opening below.
  const auto held = ram.acquire_lock(make_meta_lock());
  ASSERT_TRUE(held.has_value());
  const auto reader = open_index_reader(*index);
  ASSERT_FALSE(reader.has_value());
  EXPECT_EQ(reader.error().message(), "Failed to acquire Lockfile: LockBusy. None");
}

TEST(IndexReader, TwoOpeningsAreIndependentAndNeitherReloads) {
  kit::RamDirectory ram;
  testing::put_all(ram, testing::write_index({testing::sample_segment(kFirst, 5)}));
  const auto first = open_reader(ram);
  ASSERT_TRUE(first.has_value());

  // The index gains a segment: the open reader keeps its searcher, a new one sees both.
  testing::put_all(ram, testing::write_index(two_segments()));
  const auto second = open_reader(ram);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(first->searcher().segment_readers().size(), 1u);
  // The second write also deletes doc 1 of this segment, yet the open reader goes on counting all
  // 5.
  EXPECT_EQ(first->searcher().num_docs(), 5u);
  EXPECT_EQ(second->searcher().segment_readers().size(), 2u);
  // Both generations have number 0 because each reader numbers them in an inventory of its own.
  EXPECT_EQ(first->searcher().generation().generation_id, 0u);
  EXPECT_EQ(second->searcher().generation().generation_id, 0u);
  EXPECT_NE(first->generation_inventory(), second->generation_inventory());
}

TEST(IndexReader, InventoriesFollowReadersAndSearchersAsTheyComeAndGo) {
  kit::RamDirectory ram;
  testing::put_all(ram, testing::write_index(two_segments()));
  auto index = open_index(ram.box_clone());
  ASSERT_TRUE(index.has_value());
  // Building the index registered the two records of meta.json; nothing holds them.
  EXPECT_EQ(index->inventory()->live_count(), 0u);

  auto opened = open_index_reader(*index);
  ASSERT_TRUE(opened.has_value()) << opened.error().message();
  // The optional lets the test destroy the reader midway. It is moved rather than copied, so that
  // no second reader in opened keeps the generation alive.
  std::optional<IndexReader> reader = std::move(*opened);
  // Taken while the reader exists and still used after it is gone, so the inventory has to outlive
  // its reader.
  const auto generations = reader->generation_inventory();
  EXPECT_EQ(generations->live_count(), 1u);
  EXPECT_EQ(index->inventory()->live_count(), 0u);  // segment readers keep no records

  // From here the reader and the searcher both hold the one generation; the count is of
  // generations, not of holders.
  std::optional<Searcher> searcher = reader->searcher();
  reader.reset();
  EXPECT_EQ(generations->live_count(), 1u);
  // The searcher works without its reader.
  EXPECT_EQ(searcher->num_docs(), 7u);
  EXPECT_TRUE(searcher->segment_reader(0).inverted_index(testing::kTitle).has_value());
  ASSERT_EQ(generations->list().size(), 1u);
  EXPECT_EQ(generations->list().front()->generation_id, 0u);

  // The last holder goes, and its record leaves the inventory with no further call.
  searcher.reset();
  EXPECT_EQ(generations->live_count(), 0u);
  EXPECT_TRUE(generations->list().empty());
}

// Linux lists one directory per thread of the process here, so this works on Linux only.
std::size_t thread_count() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

TEST(IndexReader, OpeningStartsNoThread) {
  kit::RamDirectory ram;
  testing::put_all(ram, testing::write_index(two_segments()));
  // Taken after the files are in place, so that only the opening lies between the two counts. The
  // reader is still alive at the second one, so a thread that lives as long as it does would be
  // seen.
  const std::size_t before = thread_count();
  const auto reader = open_reader(ram);
  ASSERT_TRUE(reader.has_value());
  EXPECT_EQ(thread_count(), before);
}

}  // namespace
}  // namespace orvalin
