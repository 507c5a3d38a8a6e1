// Columns built field by field, whose values follow from the codec formulas by hand.
#include <gtest/gtest.h>

#include <vector>

#include "engine/columnar/column_values/u64_based/bit_packed_values.h"
#include "tests/engine/columnar/column_values/column_bytes.h"

namespace orvalin::columnar {
namespace {

using testing::open_values;
using Rows = std::vector<std::uint32_t>;
using Values = std::vector<std::uint64_t>;

// Goes row by row through get_val, so the expected lists in these tests check single reads, not
// the batch or run readers.
Values read_all(const ColumnValues<std::uint64_t>& column) {
  Values out;
  for (std::uint32_t r = 0; r < column.num_values(); ++r) out.push_back(column.get_val(r));
  return out;
}

// Both value bounds are inclusive, while the row range is half-open and covers the whole column.
// Positions come back in a fresh vector, so a test can compare the result directly with the rows
// it expects.
Rows search(const ColumnValues<std::uint64_t>& column, std::uint64_t low, std::uint64_t high) {
  Rows positions;
  column.row_ids_in_value_range({low, high}, {0, column.num_values()}, positions);
  return positions;
}

// The stats are minimum, gcd, amplitude and row count, with the amplitude counted in gcd steps. A
// row reads as minimum + gcd × packed, so packed 3 gives 1000 + 10 × 3 = 1030, which is also the
// maximum the amplitude of 3 implies.
TEST(CodecExamplesTest, BitPackedAddsMinimumAndGcdSteps) {
  const auto column = open_values<std::uint64_t>(kit::encode_bit_packed({1000, 10, 3, 3}, Values{0, 3, 1}));
  ASSERT_TRUE(column);
  EXPECT_EQ(read_all(*column), (Values{1000, 1030, 1010}));
  EXPECT_EQ(column->max_value(), 1030u);

  // Amplitude 0: width 0, every row is the minimum and no packed byte is needed.
  const auto flat = open_values<std::uint64_t>(kit::encode_bit_packed({9, 1, 0, 4}, Values{}));
  ASSERT_TRUE(flat);
  EXPECT_EQ(read_all(*flat), (Values{9, 9, 9, 9}));
}

// The width is the number of bits the amplitude needs, up to 56. An amplitude of 2^56 would need
// 57 bits and goes straight to 64, so no width from 57 to 63 is expected.
TEST(CodecExamplesTest, BitPackedWidthFollowsTheAmplitude) {
  struct Case {
    std::uint64_t amplitude;
    std::uint8_t width;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{255, 8}, Case{256, 9}, Case{(std::uint64_t{1} << 56) - 1, 56},
                       Case{std::uint64_t{1} << 56, 64}, Case{~std::uint64_t{0}, 64}}) {
    EXPECT_EQ(bit_packed_num_bits({0, 1, c.amplitude, 0}), c.width) << c.amplitude;
  }
  // Width 64 reads whole words.
  const Values packed = {0, 1ull << 56, ~std::uint64_t{0}};
  // With minimum 0 and gcd 1 the packed numbers are the values themselves, so a bit lost at either
  // end of a word would show up directly.
  const auto column = open_values<std::uint64_t>(kit::encode_bit_packed({0, 1, ~std::uint64_t{0}, 3}, packed));
  ASSERT_TRUE(column);
  EXPECT_EQ(read_all(*column), packed);
}

// A bound moves by subtracting the minimum and dividing by the gcd, the low one rounded up and the
// high one rounded down. Rounding either the other way would admit rows whose value lies outside
// the range asked for.
TEST(CodecExamplesTest, BitPackedRangesMoveIntoThePackedDomain) {
  // Codes 100, 110, 120, 100.
  const auto column = open_values<std::uint64_t>(kit::encode_bit_packed({100, 10, 2, 4}, Values{0, 1, 2, 0}));
  ASSERT_TRUE(column);
  EXPECT_EQ(search(*column, 101, 109), Rows{});  // packed 1 to 0
  // The low bound lies under the minimum and counts as packed 0; the high one gives 5 / 10,
  // rounded down to 0. Rows 0 and 3 hold packed 0.
  EXPECT_EQ(search(*column, 95, 105), (Rows{0, 3}));
  // The whole range lies below the minimum, where 99 − 100 would wrap in unsigned arithmetic, so
  // it has to match nothing.
  EXPECT_EQ(search(*column, 0, 99), Rows{});
  // 500 would be packed 40, past the amplitude of 2, and must still select everything from packed
  // 1 upwards.
  EXPECT_EQ(search(*column, 110, 500), (Rows{1, 2}));
  EXPECT_EQ(search(*column, 111, 120), (Rows{2}));
}

TEST(CodecExamplesTest, LinearFollowsItsLineWhateverTheStats) {
  // Slope one half, intercept 7.
  const auto half = open_values<std::uint64_t>(
      kit::encode_linear({123456, 99, 1, 5}, {std::int64_t{1} << 31, 7}, 0, Values(5, 0)));
  ASSERT_TRUE(half);
  // The slope is fixed-point with 32 fraction bits: row × 2^31 shifted right by 32 gives 0, 0, 1,
  // 1, 2, added to the intercept 7. The minimum of 123456 and gcd of 99 play no part.
  EXPECT_EQ(read_all(*half), (Values{7, 7, 8, 8, 9}));

  // Slope minus one, intercept 100, residuals 0, 5, 1.
  const auto falling = kit::encode_linear({0, 1, 0, 3}, {-(std::int64_t{1} << 32), 100}, 3, Values{0, 5, 1});
  // The slope is stored as the ten-byte VInt of 2^64 − 2^32: after the codec byte and the four
  // one-byte stats.
  const kit::ByteVector slope_vint(falling.begin() + 5, falling.begin() + 15);
  // Seven bits go in each byte, lowest first, and the high bit marks the last byte. The 32 zero
  // bits fill four bytes and the low four bits of the fifth, which leaves 0x70; bit 63 ends up
  // alone in 0x81.
  EXPECT_EQ(slope_vint, (kit::ByteVector{0, 0, 0, 0, 0x70, 0x7F, 0x7F, 0x7F, 0x7F, 0x81}));
  const auto column = open_values<std::uint64_t>(falling);
  ASSERT_TRUE(column);
  EXPECT_EQ(read_all(*column), (Values{100, 104, 99}));
  // The stats claim minimum 0 and amplitude 0, so a search that trusted them would drop this
  // range. The rows follow from the line plus residuals: 100, 99 + 5 and 98 + 1.
  EXPECT_EQ(search(*column, 99, 100), (Rows{0, 2}));
}

// Amplitude 0 means width 0, so a count above 2^32 can be written without any packed values behind
// it.
TEST(CodecExamplesTest, RowCountKeepsItsLow32Bits) {
  const auto column = open_values<std::uint64_t>(kit::encode_bit_packed({3, 1, 0, (1ull << 32) + 5}, Values{}));
  ASSERT_TRUE(column);
  EXPECT_EQ(column->num_values(), 5u);
}

TEST(CodecExamplesTest, BlockwiseLinearEvaluatesEachLineInsideItsBlock) {
  // Three blocks of widths 3, 0 and 5: the third block's values start 192 bytes in, right
  // after the first block's 512 values of 3 bits.
  std::vector<kit::BlockFields> blocks(3);
  // Slope 1 and intercept 0, so the line gives x itself; the residuals x % 8 reach 7, the most
  // that 3 bits hold.
  blocks[0] = {{std::int64_t{1} << 32, 0}, 3, Values(512, 0)};
  for (std::size_t x = 0; x < 512; ++x) blocks[0].residuals[x] = x % 8;
  blocks[1] = {{0, 1000}, 0, Values(512, 0)};
  // 1027 rows leave three for the last block. Its residual 31 needs all 5 bits and makes 2031 the
  // largest line plus residual, hence the amplitude in the stats.
  blocks[2] = {{0, 2000}, 5, Values{31, 0, 17}};
  const auto column = open_values<std::uint64_t>(kit::encode_blockwise_linear({50, 2, 2031, 1027}, blocks));
  ASSERT_TRUE(column);
  // Code = 50 + 2 × (line(x) + residual), x the position inside the block.
  EXPECT_EQ(column->get_val(0), 50u);
  EXPECT_EQ(column->get_val(9), 50u + 2 * (9 + 1));
  EXPECT_EQ(column->get_val(511), 50u + 2 * (511 + 7));
  EXPECT_EQ(column->get_val(512), 50u + 2 * 1000);
  EXPECT_EQ(column->get_val(1023), 50u + 2 * 1000);
  // Row 1024 is position 0 of the third block. Reading 2000 + 31 here shows that the zero-width
  // block before it took up no bytes.
  EXPECT_EQ(column->get_val(1024), 50u + 2 * 2031);
  EXPECT_EQ(column->get_val(1025), 50u + 2 * 2000);
  EXPECT_EQ(column->get_val(1026), 50u + 2 * 2017);
  Rows positions;
  column->row_ids_in_value_range({50 + 2 * 2017, 50 + 2 * 2031}, {0, 1027}, positions);
  EXPECT_EQ(positions, (Rows{1024, 1026}));
}

// Row counts on each side of a block edge: 0 rows need no block, 1 and 512 need one, 513 needs
// two. Width 0 lets the blocks go without residuals, and every row reads as the intercept 4.
TEST(CodecExamplesTest, BlockwiseLinearBlockCounts) {
  for (const std::uint64_t rows : {0u, 1u, 512u, 513u}) {
    std::vector<kit::BlockFields> blocks((rows + 511) / 512);
    for (auto& block : blocks) block = {{0, 4}, 0, {}};
    const auto column = open_values<std::uint64_t>(kit::encode_blockwise_linear({0, 1, 4, rows}, blocks));
    ASSERT_TRUE(column) << rows;
    EXPECT_EQ(column->num_values(), rows);
    if (rows > 0) {
      EXPECT_EQ(column->get_val(static_cast<std::uint32_t>(rows - 1)), 4u);
    }
  }
  // One block too few: the metas end early.
  const auto short_metas = load_column_values<std::uint64_t>(
      testing::owned(kit::encode_blockwise_linear({0, 1, 4, 513}, std::vector<kit::BlockFields>(1))));
  ASSERT_FALSE(short_metas);
  EXPECT_EQ(short_metas.error().message(), "Reach end of buffer while reading VInt");
}

// In the inverted range 10 lies above every value and 4 below every one, so each bound on its own
// is also out of reach.
TEST(CodecExamplesTest, RangesIncludeBothEndsAndAnInvertedRangeIsEmpty) {
  for (const auto& codec : testing::codec_writers()) {
    const auto column = open_values<std::uint64_t>(codec.write(Values{5, 7, 9}));
    ASSERT_TRUE(column);
    EXPECT_EQ(search(*column, 7, 9), (Rows{1, 2})) << codec.name;
    EXPECT_EQ(search(*column, 10, 4), Rows{}) << codec.name;
  }
}

TEST(CodecExamplesTest, OffsetReadersKeepTheLow32BitsOfCodesAndStats) {
  const Values values = {(7ull << 32) + 3, (7ull << 32) + 9, (9ull << 32) + 1};
  for (const auto& codec : testing::codec_writers()) {
    auto column = load_u64_column_values(testing::owned(codec.write(values)));
    ASSERT_TRUE(column) << codec.name;
    EXPECT_EQ((*column)->get_val(0), 3u) << codec.name;
    EXPECT_EQ((*column)->get_val(2), 1u) << codec.name;
    EXPECT_EQ((*column)->min_value(), 3u) << codec.name;
    // The true maximum is (9 << 32) + 1, whose low half is 1. The reported maximum therefore falls
    // below the reported minimum of 3, and the pair can't be taken as an ordered range.
    EXPECT_EQ((*column)->max_value(), 1u) << codec.name;
    // Bounds widen unchanged and meet the full 64-bit codes: no code lies below 2^32.
    std::vector<std::uint32_t> positions;
    (*column)->row_ids_in_value_range({0, 0xFFFFFFFF}, {0, 3}, positions);
    // Each value read back through this column would fit the range, yet none matches, because the
    // search compares the codes before they are narrowed.
    EXPECT_TRUE(positions.empty()) << codec.name;
  }
}

}  // namespace
}  // namespace orvalin::columnar
