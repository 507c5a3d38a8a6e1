// Compact-space 128-bit columns written by the kit: values and codes read back, value and code
// ranges selecting rows at the ranges' edges, gaps and beyond, and the header and footer
// refusals.
#include <gtest/gtest.h>

#include <random>

#include "base/bytes/byte_reader.h"

#include "tests/engine/columnar/u128/compact_space_test_support.h"

namespace orvalin {
namespace {

using columnar::RowRange;
using columnar::u128;
using columnar::ValueRange;
using Rows = std::vector<std::uint32_t>;
using testing::address;

// This is the first number past the largest 32-bit code, and its low 32 bits are zero: k2to32 + 3
// cut to 32 bits reads as 3.
constexpr std::uint64_t k2to32 = std::uint64_t{1} << 32;
// A row that none of these columns has. A query whose bounds select no code returns without
// touching the output, so finding this row still there tells that case from a search that ran and
// matched no row, which clears the vector.
const Rows kUntouched = {4242};

// Ranges [10, 13] and [33, 33]: codes 1 to 4 stand for 10 to 13, code 5 for 33.
kit::CompactSpaceInput worked_column() {
  kit::CompactSpaceInput input;
  input.ranges = {{10, 13}, {33, 33}};
  input.values = {10, 11, 12, 13, 33, 12, 33};
  return input;
}

// The rows of [0, 7) whose code lies in [low, high], from what the kit wrote.
Rows rows_with_codes(const std::vector<std::uint64_t>& codes, std::uint64_t low, std::uint64_t high) {
  Rows rows;
  for (std::uint32_t row = 0; row < codes.size(); ++row) {
    if (low <= codes[row] && codes[row] <= high) rows.push_back(row);
  }
  return rows;
}

TEST(CompactSpace, WorkedColumnValueRanges) {
  const auto input = worked_column();
  const auto codes = kit::write_compact_space(input).codes;
  ASSERT_EQ(codes, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 3, 5}));
  const auto views = testing::open_views(input);
  ASSERT_TRUE(views.has_value());

  struct Case {
    u128 low, high;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> codes;  // none: nothing selected
  };
  // A bound in a gap moves inward to the nearest value with a code: in [5, 12] the 5 moves up to
  // 10, giving codes 1 to 3, and in [12, 20] the 20 moves down to 13, giving codes 3 and 4. In
  // [14, 20] the bounds would cross, code 5 against code 4, so nothing is selected.
  const std::vector<Case> cases = {
      {11, 33, {{2, 5}}},
      {5, 12, {{1, 3}}},
      {12, 20, {{3, 4}}},
      {14, 40, {{5, 5}}},
      {10, 13, {{1, 4}}},
      // Both bounds in one gap, both below the first range, both above the last, reversed.
      {14, 20, {}},
      {0, 9, {}},
      {40, 50, {}},
      {33, 11, {}},
      // A lower bound above the last range, up to the largest value.
      {34, ~u128{0}, {}},
      {~u128{0}, ~u128{0}, {}},
      // Below the first range to above the last.
      {0, ~u128{0}, {{1, 5}}},
  };
  for (const auto& c : cases) {
    Rows positions = kUntouched;
    views->addresses->row_ids_in_value_range({address(c.low), address(c.high)}, {0, 100}, positions);
    const Rows expected = c.codes ? rows_with_codes(codes, c.codes->first, c.codes->second) : kUntouched;
    EXPECT_EQ(positions, expected) << static_cast<std::uint64_t>(c.low) << ".." << static_cast<std::uint64_t>(c.high);
  }
  // A row range is cut at the column's end, and a part of it is searched alone.
  Rows positions;
  // Values 12 to 33 are codes 3 to 5, which rows 2 to 6 all hold; the half-open row range [3, 6)
  // leaves out rows 2 and 6.
  views->addresses->row_ids_in_value_range({address(12), address(33)}, {3, 6}, positions);
  EXPECT_EQ(positions, (Rows{3, 4, 5}));
  // A start past the end, far enough that reading from it would leave the codes.
  views->addresses->row_ids_in_value_range({address(12), address(33)}, {1000000, 2000000}, positions);
  // Rows 3, 4 and 5 from the call before are gone: bounds that select codes clear the vector even
  // when no row is left to search.
  EXPECT_EQ(positions, Rows{});
}

TEST(CompactSpace, WorkedColumnCodeRanges) {
  const auto input = worked_column();
  const auto codes = kit::write_compact_space(input).codes;
  const auto views = testing::open_views(input);
  ASSERT_TRUE(views.has_value());
  EXPECT_EQ(views->codes->min_value(), 1u);
  EXPECT_EQ(views->codes->max_value(), 5u);

  struct Case {
    std::uint64_t low, high;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> codes;
  };
  // Code bounds have no gaps to round over, only two ends to cut at: [1, 100] stops at 5 and [0,
  // 2] starts at 1. Bounds wholly past the last code, and reversed ones, leave the vector
  // untouched.
  const std::vector<Case> cases = {
      {2, 5, {{2, 5}}},
      {1, 100, {{1, 5}}},
      {3, 3, {{3, 3}}},
      {5, 2, {}},
      {0, 2, {{1, 2}}},
      {6, 9, {}},
      // Bounds past 32 bits are clamped: cut to their low bits they would read [2, 3] and [1, 5].
      {2, k2to32 + 3, {{2, 5}}},
      {k2to32 + 1, k2to32 + 5, {}},
  };
  for (const auto& c : cases) {
    Rows positions = kUntouched;
    views->codes->row_ids_in_value_range({c.low, c.high}, {0, 100}, positions);
    const Rows expected = c.codes ? rows_with_codes(codes, c.codes->first, c.codes->second) : kUntouched;
    EXPECT_EQ(positions, expected) << c.low << ".." << c.high;
  }
}

TEST(CompactSpace, ReadsValuesAddressesAndCodes) {
  kit::CompactSpaceInput input;
  // Codes run on across the ranges: 1 for the first, 2 to 4 for the second, 5 and 6 for the third,
  // which ends at the largest 128-bit value so that the extreme address is read too.
  input.ranges = {{1, 1}, {0x2001'0db8ULL, 0x2001'0dbaULL}, {~u128{0} - 1, ~u128{0}}};
  input.values = {1, ~u128{0}, 0x2001'0db9ULL, 1, ~u128{0} - 1};
  const auto views = testing::open_views(input);
  ASSERT_TRUE(views.has_value());
  columnar::Ipv6Addr one{};
  // An address holds its highest byte first, so the number 1 sits in the last of the 16 bytes.
  one[15] = 1;
  EXPECT_EQ(views->addresses->get_val(0), one);
  columnar::Ipv6Addr all_ones;
  all_ones.fill(0xFF);
  EXPECT_EQ(views->addresses->get_val(1), all_ones);
  EXPECT_EQ(views->addresses->min_value(), one);
  EXPECT_EQ(views->addresses->max_value(), address(~u128{0}));
  EXPECT_EQ(views->addresses->num_values(), 5u);

  std::vector<columnar::Ipv6Addr> addresses(3);
  views->addresses->values_at(std::vector<std::uint32_t>{4, 2, 0}, addresses);
  EXPECT_EQ(addresses, (std::vector{address(~u128{0} - 1), address(0x2001'0db9ULL), one}));
  std::vector<std::uint64_t> codes(5);
  views->codes->values_from(0, codes);
  EXPECT_EQ(codes, (std::vector<std::uint64_t>{1, 6, 3, 1, 5}));
  EXPECT_EQ(views->codes->min_value(), 1u);
  EXPECT_EQ(views->codes->max_value(), 6u);

  auto cursor = views->addresses->iter_values();
  EXPECT_EQ(cursor->remaining(), 5u);
  // nth(2) passes over rows 0 and 1 and gives row 2; all three are used up, leaving 2 of the 5.
  EXPECT_EQ(cursor->nth(2), address(0x2001'0db9ULL));
  EXPECT_EQ(cursor->remaining(), 2u);
}

TEST(CompactSpace, BoundsAcrossSeveralRanges) {
  kit::CompactSpaceInput input;
  input.ranges = {{10, 13}, {20, 22}, {33, 33}};  // codes 1-4, 5-7, 8
  for (u128 v : {10, 11, 12, 13, 20, 21, 22, 33}) input.values.push_back(v);
  const auto views = testing::open_views(input);
  ASSERT_TRUE(views.has_value());
  struct Case {
    u128 low, high;
    Rows rows;
  };
  // Row r holds code r + 1, so the rows follow from the codes: 12 is code 3, and 25 moves down
  // over the gap to 22, code 7, which gives rows 2 to 6.
  const std::vector<Case> cases = {
      {12, 25, {2, 3, 4, 5, 6}},    // inside one range to a gap two ranges on
      {15, 30, {4, 5, 6}},          // gap to gap around one range
      {0, 21, {0, 1, 2, 3, 4, 5}},  // from below the first range
      {21, 100, {5, 6, 7}},         // to above the last range
      {13, 20, {3, 4}},             // range edges
  };
  for (const auto& c : cases) {
    Rows positions;
    views->addresses->row_ids_in_value_range({address(c.low), address(c.high)}, {0, 8}, positions);
    EXPECT_EQ(positions, c.rows) << static_cast<std::uint64_t>(c.low) << ".." << static_cast<std::uint64_t>(c.high);
  }
}

TEST(CompactSpace, NoRangesSelectNothing) {
  kit::CompactSpaceInput input;
  input.num_vals = 0;
  const auto views = testing::open_views(input);
  ASSERT_TRUE(views.has_value());
  // One vector goes through both calls, so a write or a clear by either view would show.
  Rows positions = kUntouched;
  views->addresses->row_ids_in_value_range({address(0), address(~u128{0})}, {0, 10}, positions);
  views->codes->row_ids_in_value_range({0, ~std::uint64_t{0}}, {0, 10}, positions);
  EXPECT_EQ(positions, kUntouched);
}

// Random ranges and values at widths from the smallest up to 64 bits: every read and range
// query against the values written.
TEST(CompactSpace, RandomColumnsAgreeWithTheirValues) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 40; ++round) {
    kit::CompactSpaceInput input;
    u128 next = random() % 50;
    const int range_count = 1 + static_cast<int>(random() % 6);
    for (int r = 0; r < range_count; ++r) {
      const u128 start = next;
      const u128 end = start + random() % 20;
      input.ranges.push_back({start, end});
      // The next start is at least two past this end, which keeps one or more values without a
      // code between ranges: after an end of 12 it is 14 or more.
      next = end + 2 + random() % 1000;
    }
    const std::uint32_t rows = static_cast<std::uint32_t>(random() % 300);
    for (std::uint32_t i = 0; i < rows; ++i) {
      const auto& [start, end] = input.ranges[random() % input.ranges.size()];
      // The + 1 lets the end itself be drawn and keeps the divisor above zero for a range of one
      // value.
      input.values.push_back(start + random() % static_cast<std::uint64_t>(end - start + 1));
    }
    // At most 6 × 20 = 120 codes are in use, which 7 bits hold, so the wide reads need a forced
    // width: 33 to 56 here, 64 below. The other rounds leave the width to the writer.
    if (round % 4 == 1) input.num_bits = 33 + static_cast<std::uint8_t>(random() % 24);
    if (round % 4 == 2) input.num_bits = 64;
    const auto written = kit::write_compact_space(input);
    const auto views = testing::open_views(input);
    ASSERT_TRUE(views.has_value());
    for (std::uint32_t row = 0; row < rows; ++row) {
      ASSERT_EQ(views->addresses->get_val(row), address(input.values[row]));
      ASSERT_EQ(views->codes->get_val(row), written.codes[row]);
    }
    for (int query = 0; query < 30; ++query) {
      u128 low = random() % static_cast<std::uint64_t>(next + 10);
      u128 high = random() % static_cast<std::uint64_t>(next + 10);
      if (query % 5 == 0) std::swap(low, high);
      // The start can equal the row count, and the end can lie before the start or up to 19 rows
      // past the column. The + 1 also avoids a division by zero on an empty column.
      const RowRange row_range{static_cast<std::uint32_t>(random() % (rows + 1)),
                               static_cast<std::uint32_t>(random() % (rows + 20))};
      Rows expected;
      for (std::uint32_t row = row_range.start; row < std::min(row_range.end, rows); ++row) {
        if (low <= input.values[row] && input.values[row] <= high) expected.push_back(row);
      }
      // Starting empty makes an untouched vector and a cleared one look the same, so only the
      // selected rows are compared here.
      Rows positions;
      views->addresses->row_ids_in_value_range({address(low), address(high)}, row_range, positions);
      ASSERT_EQ(positions, expected) << "round " << round << " query " << query;
    }
  }
}

std::vector<std::uint8_t> vint128_bytes(std::initializer_list<u128> values) {
  std::vector<std::uint8_t> out;
  for (const u128 v : values) kit::append_vint128(out, v);
  return out;
}

TEST(CompactSpace, HeaderRefusals) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    IoErrorKind kind;
    std::string message;
  };
  // A count ends at the first byte with its high bit set: 0x05 alone runs out of bytes, while 0x85
  // is a whole count of 5 and only the code byte is missing. Codes 0 and 2 are refused; 1 is
  // accepted below.
  const std::vector<Case> cases = {
      {{0x05}, IoErrorKind::InvalidData, "Reach end of buffer while reading VInt"},
      {{0x85}, IoErrorKind::UnexpectedEof, "failed to fill whole buffer"},
      {{0x85, 0}, IoErrorKind::InvalidData, "Unknown code `0.`"},
      {{0x85, 2}, IoErrorKind::InvalidData, "Unknown code `2.`"},
  };
  for (const auto& c : cases) {
    OwnedBytes bytes = OwnedBytes::from_vector(c.bytes);
    const auto header = columnar::read_u128_column_header(bytes);
    ASSERT_FALSE(header.has_value()) << c.message;
    EXPECT_EQ(header.error().kind(), c.kind);
    EXPECT_EQ(header.error().message(), c.message);
  }
  OwnedBytes good = OwnedBytes::from_vector({0x87, 1, 0xAA});
  const auto header = columnar::read_u128_column_header(good);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->num_vals, 7u);
  // Reading moves past the two header bytes only and leaves 0xAA for whoever opens the body.
  EXPECT_EQ(good.len(), 1u);
}

TEST(CompactSpace, BodyRefusals) {
  const auto body_of = [](const kit::CompactSpaceInput& input) {
    const auto written = kit::write_compact_space(input);
    return std::vector<std::uint8_t>(written.bytes.begin() + static_cast<std::ptrdiff_t>(written.header_length),
                                     written.bytes.end());
  };
  // Builds a body with no codes: the footer, then its length in 4 bytes, lowest first, at the very
  // end where the opener looks for it.
  const auto with_footer = [](std::vector<std::uint8_t> footer) {
    std::vector<std::uint8_t> body = footer;
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(footer.size() >> (8 * i)));
    return body;
  };
  // The footer opens with these 8 bytes, so a case has to supply them to reach the fields behind.
  // A footer of 7 bytes runs out before any of those fields.
  const std::vector<std::uint8_t> reserved(8, 0);
  const auto footer_with = [&reserved](std::vector<std::uint8_t> rest) {
    std::vector<std::uint8_t> footer = reserved;
    footer.insert(footer.end(), rest.begin(), rest.end());
    return footer;
  };
  // The first number is the count of ranges. Two follow for each range, the gap before it and its
  // last value minus its first, so a second number of 0 is a range of one value.
  const auto ranges_with = [](std::initializer_list<u128> count_and_entries) {
    kit::CompactSpaceInput input;
    input.raw_ranges = vint128_bytes(count_and_entries);
    input.num_vals = 0;
    return input;
  };
  kit::CompactSpaceInput too_many_rows = worked_column();
  too_many_rows.num_vals = 9;  // 9 codes of 3 bits need 4 bytes; 7 rows wrote 3
  kit::CompactSpaceInput cut_entry = ranges_with({});
  cut_entry.raw_ranges = std::vector<std::uint8_t>{0x81, 0x05, 0x05};  // one range, its gap unfinished
  kit::CompactSpaceInput too_wide = worked_column();
  // 57 is refused although 64 opens in the random columns above, so the rule is not a plain upper
  // limit.
  too_wide.num_bits = 57;
  std::vector<std::uint8_t> long_footer_length = body_of(worked_column());
  long_footer_length.back() = 1;  // L of 2^24 and more
  // Only the top byte changed and the low three keep the written length, so the expected message
  // takes the number from the bytes.
  const std::uint32_t long_length = tolvaran::load_u32_le(long_footer_length.data() + long_footer_length.size() - 4);

  struct Case {
    const char* label;
    std::vector<std::uint8_t> body;
    IoErrorKind kind;
    std::string message;
  };
  // A range entry of 2^32 − 1 means 2^32 values, one more than the codes 1 to 2^32 − 1 can number.
  // With 2^32 − 2 in the first range every code is used up, and the single value of the second
  // range has none left. In the 128-bit case the first range sits at the largest value minus 1, so
  // a gap of 5 after it passes the end.
  const std::vector<Case> cases = {
      {"3 bytes", {1, 2, 3}, IoErrorKind::InvalidData, "Compact space body of 3 bytes has no footer length"},
      {"footer length past the body", long_footer_length, IoErrorKind::InvalidData,
       "Compact space footer of " + std::to_string(long_length) + " bytes does not fit in a body of " +
           std::to_string(long_footer_length.size()) + " bytes"},
      {"footer of 7 bytes", with_footer(std::vector<std::uint8_t>(7, 0x80)), IoErrorKind::UnexpectedEof,
       "failed to fill whole buffer"},
      {"min cut", with_footer(footer_with({0x01})), IoErrorKind::InvalidData, "Reach end of buffer while reading VInt"},
      {"no width byte", with_footer(footer_with(vint128_bytes({1, 2, 3}))), IoErrorKind::UnexpectedEof,
       "failed to fill whole buffer"},
      {"range entry cut", body_of(cut_entry), IoErrorKind::InvalidData, "Reach end of buffer while reading VInt"},
      {"range count beyond the bytes", body_of(ranges_with({u128{1} << 40})), IoErrorKind::InvalidData,
       "Compact space claims 1099511627776 ranges in 0 bytes"},
      {"codes past 32 bits in one range", body_of(ranges_with({1, 0, k2to32 - 1})), IoErrorKind::InvalidData,
       "Compact space ranges need codes above 32 bits"},
      {"codes past 32 bits in the second range", body_of(ranges_with({2, 0, k2to32 - 2, 5, 0})),
       IoErrorKind::InvalidData, "Compact space ranges need codes above 32 bits"},
      {"values past 128 bits", body_of(ranges_with({2, ~u128{0} - 1, 0, 5, 0})), IoErrorKind::InvalidData,
       "Compact space ranges pass the largest 128-bit value"},
      {"width 57", body_of(too_wide), IoErrorKind::InvalidData, "Compact space codes of 57 bits cannot be read"},
      {"more rows than codes", body_of(too_many_rows), IoErrorKind::InvalidData,
       "Compact space codes of 9 rows at 3 bits do not fit in 3 bytes"},
  };
  for (const auto& c : cases) {
    const auto column = columnar::open_compact_space_column(OwnedBytes::from_vector(c.body));
    ASSERT_FALSE(column.has_value()) << c.label;
    EXPECT_EQ(column.error().kind(), c.kind) << c.label;
    EXPECT_EQ(column.error().message(), c.message) << c.label;
  }
  // The largest codes that fit: one range of 2^32 − 1 codes.
  const auto widest =
      columnar::open_compact_space_column(OwnedBytes::from_vector(body_of(ranges_with({1, 0, k2to32 - 2}))));
  // An entry one lower than the refused one: its 2^32 − 1 values take the codes 1 to 0xFFFFFFFF,
  // the whole numbering.
  ASSERT_TRUE(widest.has_value()) << widest.error().message();
  EXPECT_EQ(widest->compact_space.last_code(), 0xFFFF'FFFFu);
}

}  // namespace
}  // namespace orvalin
