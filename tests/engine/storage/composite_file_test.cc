/*
 * Opens composite files from bytes in memory and checks which range each field's part gets. The
 * part data comes first, then a table of entries, then the table's length in four bytes, so a
 * reader starts at the end and works back. An entry holds a start delta, a field number and an
 * index; the end of a part is not stored but follows from the next start. Some tables are spelled
 * out by hand to pin the format, others come from the kit's builder.
 */
#include "engine/storage/composite_file.h"

#include <gtest/gtest.h>

#include "tools/engine_kit/storage/index_file_kit.h"

namespace orvalin {
namespace {

using kit::ByteVector;

IoResult<CompositeFile> open_bytes(ByteVector bytes) {
  return open_composite_file(FileSlice(OwnedBytes::from_vector(std::move(bytes))));
}

// Returns the part's start and its exclusive end as offsets in the opened file. The field number
// is added to the failure text because the caller's line alone would not show it.
std::pair<std::size_t, std::size_t> range_of(const CompositeFile& file, std::uint32_t field) {
  const auto part = file.open_composite_field(field);
  EXPECT_TRUE(part.has_value()) << field;
  return {part->start(), part->end()};
}

// Appends the table and then its length, lowest byte first: a 13-byte table ends in 0D 00 00 00.
ByteVector with_table(ByteVector data, const ByteVector& table) {
  data.insert(data.end(), table.begin(), table.end());
  const auto length = static_cast<std::uint32_t>(table.size());
  for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<std::uint8_t>(length >> shift));
  return data;
}

TEST(CompositeFileTest, TheEmptyCompositeHasNoParts) {
  // In a VInt the high bit marks the last byte, so 0x80 is a count of zero. The four bytes after
  // it say that the table is one byte long.
  const auto file = open_bytes({0x80, 0x01, 0x00, 0x00, 0x00});
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(file->data().is_empty());
  EXPECT_FALSE(file->open_composite_field(0).has_value());
  EXPECT_FALSE(CompositeFile().open_composite_field(0).has_value());
}

TEST(CompositeFileTest, PartsRunFromTheirStartToTheNextStart) {
  // Deltas 0 and 10 for fields 0 and 1, 25 bytes of parts.
  const ByteVector table = {0x82, 0x80, 0, 0, 0, 0, 0x80, 0x8A, 1, 0, 0, 0, 0x80};
  // 0x8A is the final byte of a VInt with value 10. Field 1 has no entry after it, so its part
  // runs to the end of the 25 data bytes.
  const auto file = open_bytes(with_table(ByteVector(25, 7), table));
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(range_of(*file, 0), (std::pair<std::size_t, std::size_t>{0, 10}));
  EXPECT_EQ(range_of(*file, 1), (std::pair<std::size_t, std::size_t>{10, 25}));
  EXPECT_FALSE(file->open_composite_field(2).has_value());
}

TEST(CompositeFileTest, KitBuiltFilesOpenToTheirParts) {
  kit::CompositeBuilder builder;
  // Parts lie in the order they are added, not in field order: field 3 takes 0..40 and 40..45,
  // field 9 is empty at 45, field 1 takes 45..345 and field 2 takes 345..349.
  builder.add_pattern_part(3, 0, 40);
  builder.add_pattern_part(3, 1, 5);  // a second part of field 3: not its field part
  builder.add_pattern_part(9, 0, 0);
  builder.add_pattern_part(1, 0, 300);
  builder.add_pattern_part(2, 1, 4);  // field 2 has index 1 only
  const auto file = open_bytes(builder.finish());
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(range_of(*file, 3), (std::pair<std::size_t, std::size_t>{0, 40}));
  EXPECT_EQ(file->open_part(3, 1)->len(), 5u);
  EXPECT_TRUE(file->open_composite_field(9)->is_empty());
  const auto field_one = file->open_composite_field(1)->read_bytes();
  EXPECT_EQ(field_one->len(), 300u);
  // A length alone would also fit a slice that starts in the wrong place, so one byte of the
  // content is checked too.
  EXPECT_EQ(field_one->as_slice()[1], static_cast<std::uint8_t>(1 * 31 + 1));
  EXPECT_FALSE(file->open_composite_field(2).has_value());
}

TEST(CompositeFileTest, ARepeatedPartTakesTheLaterEntry) {
  kit::CompositeBuilder builder;
  builder.add_pattern_part(4, 0, 10);
  builder.add_pattern_part(4, 0, 6);
  const auto file = open_bytes(builder.finish());
  ASSERT_TRUE(file.has_value());
  // The first part still fills bytes 0..10, so the later one starts at 10. A lookup by field
  // reaches only that second range.
  EXPECT_EQ(range_of(*file, 4), (std::pair<std::size_t, std::size_t>{10, 16}));
}

TEST(CompositeFileTest, DamagedTablesAreRefused) {
  struct Case {
    const char* name;
    ByteVector bytes;
    IoErrorKind kind;
    std::string message_start;
  };
  // Each case breaks one rule: the entries run out before the count is met, two of four field
  // bytes are present, two bytes cannot hold the length, a length of 9 exceeds the one byte before
  // it, and a start of 4 lies past 3 bytes of parts. In the last case nine 0x7F bytes and 0x81
  // decode to a delta of 2^64 - 1.
  const std::vector<Case> cases = {
      {"count says 3, two entries", with_table({}, {0x83, 0x80, 0, 0, 0, 0, 0x80, 0x80, 1, 0, 0, 0, 0x80}),
       IoErrorKind::InvalidData, "Reach end of buffer while reading VInt"},
      {"field number cut", with_table({}, {0x81, 0x80, 0, 0}), IoErrorKind::UnexpectedEof,
       "failed to fill whole buffer"},
      {"shorter than the table length", {0x80, 0}, IoErrorKind::InvalidData, "Composite file corrupted"},
      {"table longer than the file", {0x80, 0x09, 0, 0, 0}, IoErrorKind::InvalidData, "Composite file corrupted"},
      {"start beyond the parts", with_table(ByteVector(3, 0), {0x81, 0x84, 0, 0, 0, 0, 0x80}), IoErrorKind::InvalidData,
       "Composite file corrupted"},
      {"delta overflows", with_table({}, {0x82, 0x80, 0,    0,    0,    0,    0x80, 0x7F, 0x7F, 0x7F, 0x7F,
                                          0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x81, 1,    0,    0,    0,    0x80}),
       IoErrorKind::InvalidData, "Composite file corrupted"},
  };
  for (const auto& c : cases) {
    const auto file = open_bytes(c.bytes);
    ASSERT_FALSE(file.has_value()) << c.name;
    EXPECT_EQ(file.error().kind(), c.kind) << c.name;
    // Only the start is compared, so details after it may change without breaking the test.
    EXPECT_TRUE(file.error().message().starts_with(c.message_start)) << c.name << ": " << file.error().message();
  }
}

}  // namespace
}  // namespace orvalin
