/*
 * Opens single segments from in-memory index files and checks which documents count as alive and
 * which damage is refused. The fixture turns a segment description into a file map; a test may
 * drop or overwrite entries before the first segment is opened from it. Alive documents come from
 * the stored deletes file, narrowed by an extra set when the caller passes one. A missing or badly
 * footed positions file is tolerated, while the other components tried here must be present.
 */
#include "engine/index/segment_reader.h"

#include <gtest/gtest.h>

#include "tests/engine/index/index_fixture.h"

namespace orvalin {
namespace {

using testing::Bytes;
using testing::IndexFiles;

const std::string kSegmentId = testing::segment_id(1);

// Probes two ids past max_doc as well, so an out-of-range doc reported as alive shows up as an
// extra entry.
std::vector<DocId> alive_docs(const SegmentReader& reader) {
  std::vector<DocId> out;
  for (DocId doc = 0; doc < reader.max_doc() + 2; ++doc) {
    if (reader.is_alive(doc)) out.push_back(doc);
  }
  return out;
}

// Builds the deletes-file layout: max_value in four little-endian bytes, then one 64-bit word of
// alive bits. Only the low byte of each is set, so max_value must stay within the 64 docs of the
// word and only docs 0 to 7 can be alive. For example, bitset(4, 0b1010) has docs 1 and 3 alive.
AliveBitSet bitset(std::uint32_t max_value, std::uint8_t first_byte) {
  Bytes body{static_cast<std::uint8_t>(max_value), 0, 0, 0, first_byte, 0, 0, 0, 0, 0, 0, 0};
  return *AliveBitSet::open(OwnedBytes::from_vector(body));
}

TEST(SegmentReader, OpensEveryComponentOfASegmentWithoutDeletions) {
  const auto reader = testing::open_first_segment(testing::write_index({testing::sample_segment(kSegmentId, 5)}));
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  EXPECT_EQ(reader->segment_id().uuid_string(), kSegmentId);
  EXPECT_EQ(reader->max_doc(), 5u);
  EXPECT_EQ(reader->num_docs(), 5u);
  EXPECT_FALSE(reader->delete_opstamp().has_value());
  EXPECT_FALSE(reader->alive_bitset().has_value());
  EXPECT_EQ(alive_docs(*reader), (std::vector<DocId>{0, 1, 2, 3, 4}));
  EXPECT_EQ(reader->fieldnorm_data(testing::kBody)->len(), 5u);
  EXPECT_FALSE(reader->fieldnorm_data(testing::kId).has_value());
  EXPECT_EQ(reader->fast_fields().columnar->num_rows(), 5u);
  EXPECT_TRUE(reader->positions_composite().open_composite_field(testing::kBody).has_value());
  EXPECT_GT(reader->store_file().len(), 0u);
}

TEST(SegmentReader, CountsAliveDocumentsFromTheBitsetNotTheMeta) {
  auto segment = testing::sample_segment(kSegmentId, 10);
  segment.deleted = {1, 3, 9};
  segment.num_deleted_docs = 1;  // the meta's count is not what num_docs reports
  segment.delete_opstamp = 17;
  const IndexFiles files = testing::write_index({segment});
  ASSERT_TRUE(files.contains(kSegmentId + ".17.del"));
  const auto reader = testing::open_first_segment(files);
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  // 10 docs less the three deleted ones; using the meta's count of 1 would give 9.
  EXPECT_EQ(reader->num_docs(), 7u);
  EXPECT_EQ(reader->delete_opstamp(), 17u);
  ASSERT_TRUE(reader->alive_bitset().has_value());
  EXPECT_EQ(alive_docs(*reader), (std::vector<DocId>{0, 2, 4, 5, 6, 7, 8}));

  // A bitset covering more doc ids than the segment: the alive bits past max_doc never count.
  auto wide = testing::sample_segment(kSegmentId, 6);
  wide.deleted = {2};
  wide.bitset_max_value = 8;
  const auto wide_reader = testing::open_first_segment(testing::write_index({wide}));
  ASSERT_TRUE(wide_reader.has_value()) << wide_reader.error().message();
  // 6 docs less doc 2. Counting the alive bits of ids 6 and 7 too would give 7.
  EXPECT_EQ(wide_reader->num_docs(), 5u);
  EXPECT_EQ(alive_docs(*wide_reader), (std::vector<DocId>{0, 1, 3, 4, 5}));
}

TEST(SegmentReader, DeletesOfZeroDocumentsReadNoFile) {
  auto segment = testing::sample_segment(kSegmentId, 4);
  segment.num_deleted_docs = 0;
  segment.delete_opstamp = 5;
  IndexFiles files = testing::write_index({segment});
  // With a count of zero no deletes file exists, so the open below succeeds only if the reader
  // does not ask for one.
  ASSERT_FALSE(files.contains(kSegmentId + ".5.del"));
  const auto reader = testing::open_first_segment(files);
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  EXPECT_EQ(reader->delete_opstamp(), 5u);
  EXPECT_FALSE(reader->alive_bitset().has_value());
  EXPECT_EQ(reader->num_docs(), 4u);
}

// First pass: no positions file. Second pass: the file exists but its footer is broken. Both read
// as an empty composite instead of failing the open.
TEST(SegmentReader, AMissingPositionsFileIsAnEmptyComposite) {
  for (bool damaged : {false, true}) {
    auto segment = testing::sample_segment(kSegmentId, 3);
    segment.with_positions = damaged;
    IndexFiles files = testing::write_index({segment});
    if (damaged) files[kSegmentId + ".pos"].back() ^= 0xFF;  // a footer that does not check out
    const auto reader = testing::open_first_segment(files);
    ASSERT_TRUE(reader.has_value()) << reader.error().message();
    EXPECT_FALSE(reader->positions_composite().open_composite_field(testing::kBody).has_value());
    EXPECT_TRUE(reader->positions_composite().data().is_empty());
  }
}

TEST(SegmentReader, AMissingComponentIsAnOpenReadErrorNamingIt) {
  auto segment = testing::sample_segment(kSegmentId, 3);
  segment.deleted = {0};
  segment.delete_opstamp = 2;
  // ".pos" is left out because its absence is tolerated. ".2.del" takes its number from the delete
  // opstamp.
  for (const char* extension : {".term", ".store", ".idx", ".fast", ".fieldnorm", ".2.del"}) {
    IndexFiles files = testing::write_index({segment});
    // Erasing exactly one entry proves the file existed, so the failure comes from its absence.
    ASSERT_EQ(files.erase(kSegmentId + extension), 1u) << extension;
    const auto reader = testing::open_first_segment(files);
    ASSERT_FALSE(reader.has_value()) << extension;
    EXPECT_EQ(reader.error().message(),
              "Failed to open file for read: 'FileDoesNotExist(\"" + kSegmentId + extension + "\")'");
  }
}

TEST(SegmentReader, UnparsableComponentsAreIoErrors) {
  const Bytes junk{0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0};
  for (const char* extension : {".term", ".idx", ".pos", ".fast", ".fieldnorm"}) {
    IndexFiles files = testing::write_index({testing::sample_segment(kSegmentId, 3)});
    // The footer has to check out here: ".pos" with a broken footer would open as an empty
    // composite, whereas a valid footer around an unparsable body is an error.
    files[kSegmentId + extension] = testing::footed(junk);
    const auto reader = testing::open_first_segment(files);
    ASSERT_FALSE(reader.has_value()) << extension;
    EXPECT_EQ(reader.error().kind(), EngineError::Kind::IoError) << extension << ": " << reader.error().message();
  }
}

TEST(SegmentReader, NormsAndBitsetsShorterThanTheSegmentAreRefused) {
  auto short_norms = testing::sample_segment(kSegmentId, 6);
  short_norms.fieldnorm_length = 5;
  auto reader = testing::open_first_segment(testing::write_index({short_norms}));
  ASSERT_FALSE(reader.has_value());
  EXPECT_EQ(reader.error().message(), "Data corrupted: 'Data corruption (in file `\"" + kSegmentId +
                                          ".fieldnorm\"`): the norms of field \"body\" hold 5 bytes for 6 documents.'");

  auto short_bitset = testing::sample_segment(kSegmentId, 6);
  short_bitset.deleted = {0};
  // One doc short of the segment, while a bitset wider than the segment is accepted above.
  short_bitset.bitset_max_value = 5;
  reader = testing::open_first_segment(testing::write_index({short_bitset}));
  ASSERT_FALSE(reader.has_value());
  EXPECT_EQ(reader.error().message(), "Data corrupted: 'Data corruption (in file `\"" + kSegmentId +
                                          ".0.del\"`): the deletes file covers 5 documents of a segment of 6.'");

  IndexFiles files = testing::write_index({short_bitset});
  // The body stops after 3 of the word's 8 bytes, so the bitset itself cannot be parsed; the error
  // still has to carry the file's path.
  files[kSegmentId + ".0.del"] = testing::footed({6, 0, 0, 0, 1, 2, 3});
  reader = testing::open_first_segment(files);
  ASSERT_FALSE(reader.has_value());
  const auto* corruption = reader.error().get_if<DataCorruption>();
  ASSERT_NE(corruption, nullptr) << reader.error().message();
  EXPECT_EQ(corruption->filepath, Path(kSegmentId + ".0.del"));
}

TEST(SegmentReader, AnExtraAliveSetIsIntersectedWithTheStoredOne) {
  auto segment = testing::sample_segment(kSegmentId, 4);
  segment.deleted = {0};  // stored: 1, 2, 3 alive
  const IndexFiles with_deletes = testing::write_index({segment});
  // Stored {1, 2, 3} and extra {1, 3} share docs 1 and 3.
  auto reader = testing::open_first_segment(with_deletes, bitset(4, 0b1010));
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  EXPECT_EQ(alive_docs(*reader), (std::vector<DocId>{1, 3}));
  EXPECT_EQ(reader->num_docs(), 2u);

  reader = testing::open_first_segment(testing::write_index({testing::sample_segment(kSegmentId, 4)}), bitset(4, 0b0100));
  ASSERT_TRUE(reader.has_value());
  EXPECT_EQ(alive_docs(*reader), (std::vector<DocId>{2}));

  for (const IndexFiles& files : {with_deletes, testing::write_index({testing::sample_segment(kSegmentId, 4)})}) {
    // The extra set covers 3 docs of a segment of 4. This is a bad argument rather than corrupt
    // data, with or without stored deletes.
    reader = testing::open_first_segment(files, bitset(3, 0b0111));
    ASSERT_FALSE(reader.has_value());
    EXPECT_EQ(reader.error().kind(), EngineError::Kind::InvalidArgument) << reader.error().message();
  }
}

}  // namespace
}  // namespace orvalin
