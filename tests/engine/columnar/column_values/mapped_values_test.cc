// Typed readers over the codecs: the codes preserve the values' order (negative zero, NaN,
// infinities, extremes) and value ranges select the same rows as a search by value.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/columnar/column_values/u64_based/value_mapping.h"
#include "tests/engine/columnar/column_values/column_bytes.h"

namespace orvalin::columnar {
namespace {

using testing::codec_writers;
using Rows = std::vector<std::uint32_t>;

// Codes come out in input order, so codes[i] belongs to values[i]. The codec writers take these
// codes, not the typed values.
template <class T>
std::vector<std::uint64_t> codes_of(const std::vector<T>& values) {
  std::vector<std::uint64_t> codes;
  for (const T& v : values) codes.push_back(value_to_u64(v));
  return codes;
}

// Searches the whole column. Both value bounds are inclusive, while the row range is half-open and
// runs from 0 to num_values().
template <class T>
Rows search_mapped(const ColumnValues<T>& column, T low, T high) {
  Rows positions;
  column.row_ids_in_value_range({low, high}, {0, column.num_values()}, positions);
  return positions;
}

// The payload must lie between 1 and 2^52 - 1: zero would give an infinity instead of a NaN, and a
// larger value would spill into the exponent and sign bits.
double nan_with(std::uint64_t sign, std::uint64_t payload) {
  return std::bit_cast<double>((sign << 63) | 0x7FF0000000000000ull | payload);
}

TEST(MappedValuesTest, CodesFollowTheValuesOrder) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Listed in the order the codes must take, not in IEEE comparison order. The negative NaN comes
  // first because its code, 2^52 - 2, is one below that of -inf, and the positive NaNs come after
  // +inf.
  const std::vector<double> doubles = {nan_with(1, 1), -inf, std::numeric_limits<double>::lowest(), -1.0,
                                       -std::numeric_limits<double>::denorm_min(), -0.0, 0.0,
                                       std::numeric_limits<double>::denorm_min(), 1.0,
                                       std::numeric_limits<double>::max(), inf, nan_with(0, 1), nan_with(0, 12345)};
  const std::vector<std::int64_t> ints = {std::numeric_limits<std::int64_t>::min(), -1, 0, 1,
                                          std::numeric_limits<std::int64_t>::max()};
  const auto double_codes = codes_of(doubles);
  const auto int_codes = codes_of(ints);
  // Sorted with no equal neighbours means strictly increasing, so no two of these values share a
  // code, not even the two zeros.
  EXPECT_TRUE(std::ranges::is_sorted(double_codes) && std::ranges::adjacent_find(double_codes) == double_codes.end());
  // Signed integers are shifted by 2^63: the minimum becomes 0, -1 becomes 2^63 - 1 and 0 becomes
  // 2^63.
  EXPECT_EQ(int_codes, (std::vector<std::uint64_t>{0, (1ull << 63) - 1, 1ull << 63, (1ull << 63) + 1, ~0ull}));
  // Negative doubles have all their bits inverted: -0.0 is the sign bit alone, so its code is 2^63
  // - 1, directly below the code of 0.0.
  EXPECT_EQ(value_to_u64(-0.0), (1ull << 63) - 1);
  EXPECT_EQ(value_to_u64(0.0), 1ull << 63);
  EXPECT_EQ(value_to_u64(-inf), (1ull << 52) - 1);
  // Non-negative doubles only gain the top bit: 0x7FF0000000000000 becomes 0xFFF0000000000000,
  // which is 2^64 - 2^52.
  EXPECT_EQ(value_to_u64(inf), ~0ull - (1ull << 52) + 1);
  EXPECT_LT(value_to_u64(false), value_to_u64(true));
  // Both ways keep every bit, NaN payloads and the sign of zero included.
  for (const double d : doubles) {
    // Compared as bits, because a NaN never equals itself and -0.0 == 0.0 would hide a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(u64_to_value<double>(value_to_u64(d))), std::bit_cast<std::uint64_t>(d));
  }
  for (const std::int64_t i : ints) EXPECT_EQ(u64_to_value<std::int64_t>(value_to_u64(i)), i);
  // A code other than 0 and 1 still decodes, here to true.
  EXPECT_TRUE(u64_to_value<bool>(7));
  EXPECT_EQ(value_to_u64(true), 1u);
}

TEST(MappedValuesTest, SignedColumnsReadAndSearchByValue) {
  const std::vector<std::int64_t> values = {-5, 0, 7, 0};
  const auto codes = codes_of(values);
  // The shift by 2^63 puts -5 five below the code of 0.
  EXPECT_EQ(codes[0], (1ull << 63) - 5);
  for (const auto& codec : codec_writers()) {
    SCOPED_TRACE(codec.name);
    const auto bytes = codec.write(codes);
    const auto column = testing::open_values<std::int64_t>(bytes);
    ASSERT_TRUE(column);
    for (std::uint32_t r = 0; r < values.size(); ++r) EXPECT_EQ(column->get_val(r), values[r]);
    EXPECT_EQ(column->min_value(), -5);
    EXPECT_EQ(column->max_value(), 7);
    // Neither bound occurs in the column; both zeros lie between them, at rows 1 and 3.
    EXPECT_EQ(search_mapped<std::int64_t>(*column, -1, 3), (Rows{1, 3}));
    // Reversed bounds select nothing rather than being swapped.
    EXPECT_EQ(search_mapped<std::int64_t>(*column, 3, -1), Rows{});
    // This range lies wholly above the maximum 7 and the next one wholly below the minimum -5, so
    // both ends of the column's range are covered.
    EXPECT_EQ(search_mapped<std::int64_t>(*column, 8, 100), Rows{});
    EXPECT_EQ(search_mapped<std::int64_t>(*column, -100, -6), Rows{});
    // A date-time column over the same bytes returns the same counts.
    const auto dates = testing::open_values<DateTime>(bytes);
    ASSERT_TRUE(dates);
    for (std::uint32_t r = 0; r < values.size(); ++r) EXPECT_EQ(dates->get_val(r).nanoseconds, values[r]);
    // Equal bounds select exactly that value, which shows that both ends are inclusive.
    EXPECT_EQ(search_mapped<DateTime>(*dates, DateTime{-5}, DateTime{-5}), (Rows{0}));
  }
}

TEST(MappedValuesTest, FloatRangesHonourSignedZeroAndNaN) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> values = {-0.0, 0.0, 1.0, inf, -2.5, 0.0};
  for (const auto& codec : codec_writers()) {
    SCOPED_TRACE(codec.name);
    const auto column = testing::open_values<double>(codec.write(codes_of(values)));
    ASSERT_TRUE(column);
    // Checked through the sign bit, since -0.0 == 0.0 would pass even if the sign were lost.
    EXPECT_TRUE(std::signbit(column->get_val(0)));
    EXPECT_EQ(column->min_value(), -2.5);
    EXPECT_EQ(column->max_value(), inf);
    // Row 0 holds -0.0, whose code is one below the lower bound's, so a search from 0.0 leaves it
    // out; starting at -0.0 brings it in.
    EXPECT_EQ(search_mapped(*column, 0.0, 0.0), (Rows{1, 5}));
    EXPECT_EQ(search_mapped(*column, -0.0, 0.0), (Rows{0, 1, 5}));
    // The NaN's code is above that of +inf, so as an upper bound it admits 1.0 and inf. As the
    // lower bound in the next check it makes the range reversed and therefore empty.
    EXPECT_EQ(search_mapped(*column, 1.0, nan_with(0, 1)), (Rows{2, 3}));
    EXPECT_EQ(search_mapped(*column, nan_with(0, 1), 1.0), Rows{});
  }
}

TEST(MappedValuesTest, BoolRanges) {
  // Written directly as codes, since false is 0 and true is 1.
  const std::vector<std::uint64_t> codes = {1, 0, 1, 1, 0};
  for (const auto& codec : codec_writers()) {
    SCOPED_TRACE(codec.name);
    const auto column = testing::open_values<bool>(codec.write(codes));
    ASSERT_TRUE(column);
    // As codes this is the range from 1 to 0, which is reversed and matches no row.
    EXPECT_EQ(search_mapped(*column, true, false), Rows{});
    EXPECT_EQ(search_mapped(*column, false, true), (Rows{0, 1, 2, 3, 4}));
    EXPECT_EQ(search_mapped(*column, true, true), (Rows{0, 2, 3}));
    bool out[2] = {};
    const std::uint32_t rows[2] = {1, 3};
    // Reads only the listed rows and stores them in list order: row 1 goes to out[0] and row 3 to
    // out[1].
    column->values_at(rows, out);
    EXPECT_FALSE(out[0]);
    EXPECT_TRUE(out[1]);
  }
}

TEST(MappedValuesTest, BitPackedSearchRoundsBoundsIntoGcdSteps) {
  // Codes 10, 20, 30 with gcd 10.
  const auto column = testing::open_values<std::uint64_t>(kit::encode_bit_packed({10, 10, 2, 3}, std::vector<std::uint64_t>{0, 1, 2}));
  ASSERT_TRUE(column);
  // In steps of 10 from the minimum 10, the lower bound 15 rounds up from 0.5 to 1 and the upper
  // bound 25 rounds down from 1.5 to 1, leaving only row 1.
  EXPECT_EQ(search_mapped<std::uint64_t>(*column, 15, 25), (Rows{1}));
  // No stored value lies strictly inside a step: 21 rounds up to step 2 and 29 down to step 1, so
  // the range is empty. Rounding both the same way would return a wrong row.
  EXPECT_EQ(search_mapped<std::uint64_t>(*column, 21, 29), Rows{});
}

// Zero rows is a valid column for each codec: it opens, and its cursor reports the end on the
// first next() instead of reading a value.
TEST(MappedValuesTest, EmptyColumnIteratesNothing) {
  for (const auto& codec : codec_writers()) {
    const auto column = testing::open_values<double>(codec.write(std::vector<std::uint64_t>{}));
    ASSERT_TRUE(column);
    auto cursor = column->iter_values();
    EXPECT_EQ(cursor->remaining(), 0u);
    EXPECT_EQ(cursor->next(), std::nullopt);
  }
}

}  // namespace
}  // namespace orvalin::columnar
