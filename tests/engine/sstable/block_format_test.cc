// The pieces of an SSTable block: LEB128 numbers, key entries, value sections and the block
// framing with its plain and zstd payloads.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/sstable/block_reader.h"
#include "engine/sstable/key_entry.h"
#include "engine/sstable/sstable_vint.h"
#include "engine/sstable/value/index.h"
#include "engine/sstable/value/range.h"
#include "tests/engine/sstable/sstable_test_support.h"

namespace orvalin {
namespace {

using testing::Bytes;
using testing::key_of;

TEST(SSTableVInt, ReadsLeb128UpToTenBytesAndRefusesCutOrOversizedNumbers) {
  struct Case {
    Bytes bytes;
    std::optional<std::uint64_t> value;
    std::size_t end = 0;  // where the read stops when it succeeds
  };
  // Each byte gives seven bits, lowest first: 0xC8 0x01 is 72 + 1 * 128 = 200. Nine bytes cover 63
  // bits, so the tenth may add only bit 63 and must not exceed 1. The stray 0xAA after 0x7F checks
  // that reading stops at the end of the number.
  const Case cases[] = {
      {{0x00}, 0, 1},
      {{0x7F, 0xAA}, 127, 1},
      {{0x80, 0x01}, 128, 2},
      {{0xC8, 0x01}, 200, 2},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, UINT64_MAX, 10},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}, std::nullopt},        // bit 64
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, std::nullopt},  // 11 bytes
      {{0x80}, std::nullopt},  // the data ends inside the number
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::size_t pos = 0;
    const auto value = read_sstable_vint(c.bytes, pos);
    EXPECT_EQ(value, c.value) << ::testing::PrintToString(c.bytes);
    // The position is checked only after a success; these cases promise nothing about it after a
    // failure.
    if (value) {
      EXPECT_EQ(pos, c.end);
    }
  }
}

TEST(SSTableKeyEntry, HeaderNibblesAndEscapeWithChecks) {
  // 0x21: a prefix of 1 and a suffix of 2.
  {
    // The low nibble is the prefix length and the high nibble the suffix length. The last byte,
    // 0x99, belongs to no entry and must be left unread.
    const Bytes payload = {0x21, 'x', 'y', 0x99};
    std::size_t pos = 0;
    // The last argument is the length of the previous key, which the shared prefix may not exceed.
    const auto entry = read_key_entry(payload, pos, 3);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->prefix_length, 1u);
    EXPECT_EQ(Bytes(entry->suffix.begin(), entry->suffix.end()), key_of("xy"));
    EXPECT_EQ(pos, 3u);
  }
  // 0x01 is the escape: P and S follow as LEB128 numbers.
  {
    // A suffix of 148 bytes does not fit in a nibble, whose limit is 15. In LEB128 it is 0x94
    // 0x01, or 20 + 1 * 128. Read as plain nibbles, the byte 0x01 would mean a prefix of 1 and no
    // suffix.
    Bytes payload = {0x01, 0x01, 0x94, 0x01};  // P = 1, S = 148
    payload.resize(payload.size() + 148, 'z');
    std::size_t pos = 0;
    // The previous key has one byte and the prefix is 1, the longest prefix allowed here.
    const auto entry = read_key_entry(payload, pos, 1);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->prefix_length, 1u);
    EXPECT_EQ(entry->suffix.size(), 148u);
    EXPECT_EQ(pos, payload.size());
  }
  struct Bad {
    const char* name;
    Bytes payload;
    std::size_t previous_length;
  };
  // Each payload breaks one rule. For example, 0x03 asks for 3 shared bytes when the previous key
  // has 2, and 0x30 asks for a suffix of 3 bytes when 2 are left. The first entry of a block is
  // read with a previous length of 0, so it cannot share anything.
  const Bad bad[] = {
      {"prefix longer than the previous key", {0x03, 'a'}, 2},
      {"the first entry of a block shares a prefix", {0x11, 'a'}, 0},
      {"suffix past the payload", {0x30, 'a', 'b'}, 0},
      {"escaped suffix past the payload", {0x01, 0x00, 0x05, 'a'}, 0},
      {"escape cut inside a number", {0x01, 0x00, 0x80}, 0},
      {"escape with a number of 11 bytes", {0x01, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0x00}, 0},
      {"nothing left", {}, 0},
  };
  for (const auto& c : bad) {
    std::size_t pos = 0;
    EXPECT_FALSE(read_key_entry(c.payload, pos, c.previous_length).has_value()) << c.name;
  }
}

TEST(SSTableValues, ByteRangesFromBoundaries) {
  // The vector is reused by all calls below, so a read must also clear what the one before it
  // left.
  std::vector<ByteRange> ranges;
  {
    // The first number counts boundaries, the second is the first boundary, and the rest are
    // steps: 10, 10 + 5 = 15, 15 + 25 = 40. Three boundaries make two ranges, and 0x77 lies beyond
    // the section.
    const Bytes section = {3, 10, 5, 25, 0x77};  // boundaries 10, 15, 40
    std::size_t pos = 0;
    ASSERT_TRUE(read_byte_range_values(section, pos, ranges));
    EXPECT_EQ(ranges, (std::vector<ByteRange>{{10, 15}, {15, 40}}));
    EXPECT_EQ(pos, 4u);
  }
  // A single boundary encloses nothing and a count of zero has no boundary to read. Both succeed
  // with no ranges, and both sections are read to their end.
  for (const Bytes& section : {Bytes{1, 10}, Bytes{0}}) {
    std::size_t pos = 0;
    ASSERT_TRUE(read_byte_range_values(section, pos, ranges));
    EXPECT_TRUE(ranges.empty());
    EXPECT_EQ(pos, section.size());
  }
  // The last section claims 4,294,967,295 boundaries and has one byte left for them, so the count
  // alone must not be believed.
  for (const Bytes& cut : {Bytes{3, 10, 5}, Bytes{2}, Bytes{}, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0}}) {
    std::size_t pos = 0;
    EXPECT_FALSE(read_byte_range_values(cut, pos, ranges)) << ::testing::PrintToString(cut);
  }
}

TEST(SSTableValues, BlockAddressesFromLengthsAndOrdinalDeltas) {
  std::vector<BlockAddress> addresses;
  {
    // After the count 2 and the start 100 come pairs of length and ordinal step. Both add up: 10
    // bytes and 3 give 100 to 110 with first ordinal 3, then 20 bytes and 5 give 110 to 130 with
    // first ordinal 8.
    const Bytes section = {2, 100, 10, 3, 20, 5};
    std::size_t pos = 0;
    ASSERT_TRUE(read_block_address_values(section, pos, addresses));
    EXPECT_EQ(addresses, (std::vector<BlockAddress>{{100, 110, 3}, {110, 130, 8}}));
  }
  {
    const Bytes section = {0, 7};  // the start is read even without values
    std::size_t pos = 0;
    ASSERT_TRUE(read_block_address_values(section, pos, addresses));
    EXPECT_TRUE(addresses.empty());
    EXPECT_EQ(pos, 2u);
  }
  // In turn: the second pair lacks its ordinal step, the start is missing after a count of zero,
  // and the count itself is unfinished.
  for (const Bytes& cut : {Bytes{2, 100, 10, 3, 20}, Bytes{0}, Bytes{0x80}}) {
    std::size_t pos = 0;
    EXPECT_FALSE(read_block_address_values(cut, pos, addresses)) << ::testing::PrintToString(cut);
  }
}

// Describes a whole run over a reader. Without an error kind, the run has to finish with a clean
// end of the blocks.
struct BlockOutcome {
  std::vector<Bytes> payloads;            // read in turn
  std::optional<IoErrorKind> error_kind;  // then this error, or the end of the blocks
  std::string error_message;
};
BlockOutcome ends_after(std::vector<Bytes> payloads) { return {std::move(payloads), std::nullopt, {}}; }
BlockOutcome fails_after(std::vector<Bytes> payloads, IoErrorKind kind, std::string message) {
  return {std::move(payloads), kind, std::move(message)};
}

// A read has three outcomes: true with a payload, false at the end, or an error. After the
// expected payloads exactly one more read is made to see how the run finishes. A failed ASSERT
// leaves only this helper, so the calling test goes on to its next case.
void expect_blocks(SSTableBlockReader& reader, const BlockOutcome& expected, const std::string& name) {
  for (const auto& payload : expected.payloads) {
    const auto loaded = read_sstable_block(reader);
    ASSERT_TRUE(loaded.has_value()) << name << ": " << loaded.error().message();
    ASSERT_TRUE(*loaded) << name;
    EXPECT_EQ(Bytes(reader.payload().begin(), reader.payload().end()), payload) << name;
  }
  const auto last = read_sstable_block(reader);
  if (expected.error_kind) {
    ASSERT_FALSE(last.has_value()) << name;
    EXPECT_EQ(last.error().kind(), *expected.error_kind) << name;
    EXPECT_EQ(last.error().message(), expected.error_message) << name;
  } else {
    ASSERT_TRUE(last.has_value()) << name << ": " << last.error().message();
    EXPECT_FALSE(*last) << name;
  }
}

TEST(SSTableBlockReader, FramingOfPlainBlocks) {
  struct Case {
    const char* name;
    Bytes region;
    BlockOutcome outcome;
  };
  // A block starts with a four-byte little-endian length that counts the flag byte and the data,
  // so 3 means one flag and two bytes of payload. A length of 0 or 1 leaves no payload and ends
  // the blocks. Running out exactly between blocks is a clean end, while one to three leftover
  // bytes are an error.
  const Case cases[] = {
      {"empty region", {}, ends_after({})},
      {"flag 0 is plain", {3, 0, 0, 0, 0, 'a', 'b'}, ends_after({key_of("ab")})},
      {"flag 2 is plain", {3, 0, 0, 0, 2, 'x', 'y'}, ends_after({key_of("xy")})},
      {"length 1 ends the blocks although bytes follow", {1, 0, 0, 0, 3, 0, 0, 0, 0, 'a', 'b'}, ends_after({})},
      {"length 0 ends the blocks although bytes follow",
       {3, 0, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 2, 0, 0, 0, 0, 'c'},
       ends_after({key_of("ab")})},
      {"two blocks", {2, 0, 0, 0, 0, 'a', 3, 0, 0, 0, 0, 'b', 'c'}, ends_after({key_of("a"), key_of("bc")})},
      {"1 to 3 bytes where a length should be",
       {2, 0, 0, 0, 0, 'a', 7, 0, 0},
       fails_after({key_of("a")}, IoErrorKind::UnexpectedEof, "failed to read block_len")},
      {"a length without its flag byte",
       {2, 0, 0, 0},
       fails_after({}, IoErrorKind::UnexpectedEof, "failed to read block content")},
      {"data shorter than the length",
       {5, 0, 0, 0, 0, 'a', 'b'},
       fails_after({}, IoErrorKind::UnexpectedEof, "failed to read block content")},
      {"a length near 2^32",
       {0xFF, 0xFF, 0xFF, 0xFF, 0, 'a'},
       fails_after({}, IoErrorKind::UnexpectedEof, "failed to read block content")},
  };
  for (const auto& c : cases) {
    // Each case gets a new reader, since a reader moves forward through its region.
    SSTableBlockReader reader(OwnedBytes::from_vector(c.region));
    expect_blocks(reader, c.outcome, c.name);
  }
}

TEST(SSTableBlockReader, FurtherRegionsAreTakenInTurnSkippingEmptyOnes) {
  // Empty regions stand both at the start and between blocks, because running out of one region
  // must lead to the next and not end the reading.
  std::vector<OwnedBytes> regions = {OwnedBytes::empty(), OwnedBytes::from_vector({2, 0, 0, 0, 0, 'a'}),
                                     OwnedBytes::empty(), OwnedBytes::from_vector({2, 0, 0, 0, 0, 'b'})};
  SSTableBlockReader reader(std::move(regions));
  expect_blocks(reader, ends_after({key_of("a"), key_of("b")}), "queue");
}

// Wraps a payload as one zstd block. The second argument decides whether the frame states its
// uncompressed size, which the reader handles differently.
Bytes framed(const Bytes& payload, bool state_size) {
  kit::SSTableWriterOptions options;
  options.zstd_blocks = true;
  options.frames_state_size = state_size;
  auto block = kit::frame_block(payload, options);
  EXPECT_TRUE(block.has_value());
  // If framing failed, the expectation above has recorded it, and the empty region returned here
  // holds no block.
  return block.value_or(Bytes{});
}

TEST(SSTableBlockReader, ZstdPayloadsWithAndWithoutAStatedSize) {
  Bytes text;
  // 500 rounds of four bytes make a repetitive payload of 2000 bytes.
  for (int i = 0; i < 500; ++i) text.insert(text.end(), {'k', 'e', 'y', static_cast<std::uint8_t>('0' + i % 10)});
  for (const bool state_size : {true, false}) {
    // The long block comes before the short one, so leftovers of the first payload would show up
    // in the second.
    Bytes region = framed(text, state_size);
    const Bytes second = framed(key_of("short"), state_size);
    region.insert(region.end(), second.begin(), second.end());
    SSTableBlockReader reader(OwnedBytes::from_vector(region));
    expect_blocks(reader, ends_after({text, key_of("short")}), state_size ? "stated" : "unstated");
  }
}

TEST(SSTableBlockReader, ZstdOutputIsBounded) {
  // A frame that states no size gets 1 MiB of room: exactly that fits, one byte more fails.
  for (const std::size_t size : {kUnstatedBlockCapacity, kUnstatedBlockCapacity + 1}) {
    SSTableBlockReader reader(OwnedBytes::from_vector(framed(Bytes(size, 'a'), false)));
    const auto loaded = read_sstable_block(reader);
    // Both sizes come from the same constant, so the test follows the limit if it changes.
    if (size == kUnstatedBlockCapacity) {
      ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
      EXPECT_EQ(reader.payload().size(), size);
    } else {
      ASSERT_FALSE(loaded.has_value());
      EXPECT_EQ(loaded.error().kind(), IoErrorKind::Other);
      EXPECT_EQ(loaded.error().message(), "Destination buffer is too small");
    }
  }
  // A stated size above the limit is refused, not allocated.
  {
    // Zeros compress very well, so a small block can state a size one byte over the limit. The
    // message is the same as for output that outgrows its room.
    SSTableBlockReader reader(OwnedBytes::from_vector(framed(Bytes(kMaxBlockPayload + 1, 0), true)));
    const auto loaded = read_sstable_block(reader);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().message(), "Destination buffer is too small");
  }
  // A flag of 1 over data that is no frame: zstd's name for the failure, kind other.
  {
    // The length 6 covers the flag and the five bytes of \"junk!\", so the framing is sound and
    // only the decompression can fail.
    SSTableBlockReader reader(OwnedBytes::from_vector({6, 0, 0, 0, 1, 'j', 'u', 'n', 'k', '!'}));
    const auto loaded = read_sstable_block(reader);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().kind(), IoErrorKind::Other);
    EXPECT_EQ(loaded.error().message(), "Unknown frame descriptor");
  }
}

}  // namespace
}  // namespace orvalin
