// Damaged values parts are refused at opening with their kind and message; every cut of a
// valid column either is refused or opens and reads all its rows inside its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/invariant.h"
#include "tests/engine/columnar/column_values/column_bytes.h"

namespace orvalin::columnar {
namespace {

using testing::owned;
using Bytes = kit::ByteVector;
using Values = std::vector<std::uint64_t>;

// A VInt of one byte: the high bit marks the last byte and the other bits hold the value, so 0x81
// is 1.
constexpr std::uint8_t kVIntZero = 0x80;

// Takes head by value, so shared pieces such as the stats can be reused in many cases without
// being changed.
Bytes with_tail(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The kind is checked as well as the message, because a missing single byte is UnexpectedEof while
// inconsistent contents are InvalidData.
TEST(OpenErrorsTest, RefusalsNameTheirFault) {
  struct Case {
    std::string name;
    Bytes bytes;
    IoErrorKind kind;
    std::string message;
  };
  Bytes stats;  // min 0, gcd 1, amplitude 0, 2 rows
  // Two rows are enough to make the packed sizes round up: 2 values of 9 bits are 18 bits and need
  // 3 bytes.
  kit::append_column_stats(stats, {0, 1, 0, 2});
  const std::string truncated_vint = "Reach end of buffer while reading VInt";
  // Each entry is a codec byte, then the stats, then the codec's own data. In the bit-packed case
  // an amplitude of 1000 needs 10 bits; eight values fill 10 bytes, but the stats claim nine,
  // which need 90 bits or 12 bytes. Blockwise data ends with the length of its metas in four
  // bytes, so a length of 4 is refused when only 3 bytes precede it.
  const Case cases[] = {
      {"empty", {}, IoErrorKind::InvalidData, "Failed to read codec type"},
      {"codec byte 3", {3, kVIntZero, 0x81, kVIntZero, kVIntZero}, IoErrorKind::InvalidData,
       "Failed to read codec type"},
      {"gcd 0 with nothing after it", {0, kVIntZero, kVIntZero}, IoErrorKind::InvalidData, "GCD of 0 is forbidden"},
      {"stats cut in a VInt", {0, 0x05, 0x01}, IoErrorKind::InvalidData, truncated_vint},
      {"linear without a line", with_tail({1}, stats), IoErrorKind::InvalidData, truncated_vint},
      {"linear without its width byte", with_tail(with_tail({1}, stats), {kVIntZero, kVIntZero}),
       IoErrorKind::UnexpectedEof, "failed to fill whole buffer"},
      {"linear width 57", with_tail(with_tail({1}, stats), {kVIntZero, kVIntZero, 57, 0, 0, 0, 0, 0, 0, 0, 0}),
       IoErrorKind::InvalidData, "Unsupported bit width 57: widths are 0 to 56 or 64"},
      {"linear residuals cut", with_tail(with_tail({1}, stats), {kVIntZero, kVIntZero, 12, 0xFF}),
       IoErrorKind::InvalidData, "Bit-packed values truncated: 2 values of 12 bits need 3 bytes, 1 present"},
      {"bit-packed values cut", kit::encode_bit_packed({0, 1, 1000, 9}, Values(8, 999)), IoErrorKind::InvalidData,
       "Bit-packed values truncated: 9 values of 10 bits need 12 bytes, 10 present"},
      {"blockwise without a meta length", with_tail(with_tail({2}, stats), {0, 0, 0}), IoErrorKind::InvalidData,
       "Blockwise linear codec data of 3 bytes has no room for its block-meta length"},
      {"blockwise metas longer than the data", with_tail(with_tail({2}, stats), {kVIntZero, kVIntZero, 0, 4, 0, 0, 0}),
       IoErrorKind::InvalidData, "Blockwise linear block metas of 4 bytes exceed the 3 bytes before their length"},
      {"blockwise meta without width", with_tail(with_tail({2}, stats), {kVIntZero, kVIntZero, 2, 0, 0, 0}),
       IoErrorKind::UnexpectedEof, "failed to fill whole buffer"},
      {"blockwise meta width 60", with_tail(with_tail({2}, stats), {kVIntZero, kVIntZero, 60, 3, 0, 0, 0}),
       IoErrorKind::InvalidData, "Unsupported bit width 60: widths are 0 to 56 or 64"},
      {"blockwise data cut", with_tail(with_tail({2}, stats), {0x7F, kVIntZero, kVIntZero, 9, 3, 0, 0, 0}),
       IoErrorKind::InvalidData, "Bit-packed values truncated: 2 values of 9 bits need 3 bytes, 1 present"},
  };
  for (const Case& c : cases) {
    const auto opened = load_u64_column_values(owned(c.bytes));
    // Must stop here when the column opens, since there would be no error to read below.
    ASSERT_FALSE(opened) << c.name;
    EXPECT_EQ(opened.error().kind(), c.kind) << c.name;
    EXPECT_EQ(opened.error().message(), c.message) << c.name;
  }
}

TEST(OpenErrorsTest, StatsWhoseLargestCodeOverflowsAreRefused) {
  const std::string message = "Column stats overflow: min_value + gcd * amplitude exceeds 64 bits";
  const kit::StatsFields overflowing[] = {
      {0, 1ull << 32, 1ull << 32, 1},  // gcd × amplitude = 2^64
      {0, ~0ull, 2, 1},                // gcd × amplitude far past 64 bits
      {~0ull - 9, 1, 10, 1},           // min_value + 10 = 2^64
  };
  for (const auto& stats : overflowing) {
    // The first byte is only a place for the codec, which the inner loop fills in.
    Bytes bytes = {0};
    kit::append_column_stats(bytes, stats);
    // Eight bytes follow the stats, so the codec data is not empty. The same message under all
    // three codecs shows that the stats are judged, not the data.
    bytes.resize(bytes.size() + 8, 0);
    for (const std::uint8_t codec : {0, 1, 2}) {
      bytes[0] = codec;
      const auto opened = load_u64_column_values(owned(bytes));
      ASSERT_FALSE(opened) << stats.min_value << " codec " << int{codec};
      EXPECT_EQ(opened.error().message(), message);
    }
  }
  // The largest code exactly 2^64 − 1 still opens.
  const auto edge = load_column_values<std::uint64_t>(owned(kit::encode_bit_packed({~0ull - 10, 1, 10, 0}, {})));
  // The largest code is 2^64 - 11 + 1 * 10 = 2^64 - 1. With zero rows there are no packed values,
  // so the maximum can only come from the stats.
  ASSERT_TRUE(edge);
  EXPECT_EQ((*edge)->max_value(), ~0ull);
}

// Reads every row (up to a bound: a damaged row count of width 0 needs no bytes) and searches
// them, so the sanitizer sees any read outside the column's bytes.
void read_everything(const Bytes& bytes) {
  const auto opened = load_column_values<std::uint64_t>(owned(bytes));
  // A refusal is an accepted outcome; only a column that opens has anything left to check.
  if (!opened) return;
  const auto& column = *opened;
  // The bound is above the 1100 rows written by the test below, so an intact row count is read in
  // full.
  const std::uint32_t rows = std::min<std::uint32_t>(column->num_values(), 5000);
  for (std::uint32_t r = 0; r < rows; ++r) column->get_val(r);
  std::vector<std::uint32_t> positions;
  // The value range covers all codes, so no row is excluded by its value, and the row range keeps
  // the same bound as the loop above.
  column->row_ids_in_value_range({0, ~0ull}, {0, rows}, positions);
  EXPECT_LE(positions.size(), rows);
}

TEST(OpenErrorsTest, EveryCutOrDamagedByteIsRefusedOrReadsInsideItsBytes) {
  // A fixed seed gives the same values, and so the same damaged bytes, on each run.
  std::mt19937_64 rng(3);
  Values values(1100);
  // Offsets are multiples of 3 up to 4095 * 3 = 12285 above a large base, so the stats carry a
  // minimum and a step that matter for decoding.
  for (auto& v : values) v = 1'000'000 + (rng() % 4096) * 3;
  for (const auto& codec : testing::codec_writers()) {
    SCOPED_TRACE(codec.name);
    const Bytes full = codec.write(values);
    // Copies of exactly len bytes, so nothing lies beyond the cut.
    for (std::size_t len = 0; len < full.size(); ++len) read_everything(Bytes(full.begin(), full.begin() + len));
    // Each header and meta byte flipped, and bytes spread over the packed data.
    for (std::size_t at = 0; at < full.size(); at += (at < 40 || at + 40 > full.size()) ? 1 : 97) {
      // The lowest bit makes a small change, the top bit can end a VInt early or make it run on,
      // and 0xFF inverts the whole byte.
      for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
        // A fresh copy for each flip, so only one byte is wrong at a time.
        Bytes damaged = full;
        damaged[at] ^= flip;
        read_everything(damaged);
      }
    }
  }
}

TEST(OpenErrorsTest, BatchReadsRefuseUnequalLengthsBeforeReading) {
  const auto column = testing::open_values<std::uint64_t>(kit::write_linear_values(Values{1, 2, 3}));
  ASSERT_TRUE(column);
  const std::vector<std::uint32_t> indexes = {0, 1, 2};
  // One element longer than the indexes and filled with 77, so any write before the refusal would
  // show.
  std::vector<std::uint64_t> output(4, 77);
  // Too short this time, so a mismatch in either direction is covered.
  std::vector<std::optional<std::uint64_t>> optional_output(2);
  // Returns the text of the violation, or "no failure" when nothing was thrown, so a missing check
  // shows up as a readable mismatch.
  const auto failure = [](const auto& action) -> std::string {
    try {
      action();
    } catch (const InvariantViolation& e) {
      return e.what();
    }
    return "no failure";
  };
  EXPECT_EQ(failure([&] { column->values_at(indexes, output); }), "assertion failed: indexes.len() == output.len()");
  // Still all 77: the length check comes before the first write.
  EXPECT_EQ(output, Values(4, 77));
  EXPECT_EQ(failure([&] { column->optional_values_at(indexes, optional_output); }),
            "assertion failed: indexes.len() == output.len()");
}

}  // namespace
}  // namespace orvalin::columnar
