// The value-range filter against a value-by-value filter, over row ranges at both ends of the
// array, on and off byte-aligned starts, at every width.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "engine/bitpacker/bit_unpacker.h"
#include "tests/engine/bitpacker/invariant_text.h"
#include "tools/engine_kit/columnar/column_values/bit_packer.h"

namespace orvalin::bitpacker {
namespace {

using orvalin::testing::invariant_text;
using Rows = std::vector<std::uint32_t>;

Rows brute_force(const std::vector<std::uint64_t>& values, std::uint64_t low, std::uint64_t high, std::uint32_t start,
                 std::uint32_t end) {
  Rows rows;
  for (std::uint32_t r = start; r < end; ++r) {
    if (low <= values[r] && values[r] <= high) rows.push_back(r);
  }
  return rows;
}

TEST(RangeFilterTest, MatchesValueByValueFilterAtEveryWidth) {
  constexpr std::uint32_t n = 333;
  for (unsigned w = 0; w <= 64; ++w) {
    if (w > 56 && w < 64) continue;
    const auto width = static_cast<std::uint8_t>(w);
    const std::uint64_t mask = w == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << w) - 1;
    std::mt19937_64 rng(w);
    std::vector<std::uint64_t> values(n);
    for (auto& v : values) v = rng() & mask;
    const auto packed = kit::pack_bits(values, width);
    const auto unpacker = BitUnpacker::check_bit_width(width);

    const std::pair<std::uint32_t, std::uint32_t> row_ranges[] = {
        {0, n}, {0, 1}, {5, 37}, {5, 41}, {8, 72}, {n - 45, n}, {n - 1, n}, {n, n}, {200, 100}};
    const std::pair<std::uint64_t, std::uint64_t> value_ranges[] = {
        {0, mask}, {mask / 4, mask / 2}, {mask, mask}, {0, 0}, {mask / 2, mask / 4}};
    for (const auto& [start, end] : row_ranges) {
      for (const auto& [low, high] : value_ranges) {
        Rows positions = {99, 98, 97};  // whatever was there before is discarded
        unpacker.unpack_values_in_range(low, high, start, end, packed, positions);
        ASSERT_EQ(positions, brute_force(values, low, high, start, end))
            << "width " << w << " rows " << start << ".." << end << " values " << low << ".." << high;
      }
    }
  }
}

TEST(RangeFilterTest, WidthZeroMatchesEveryRowOrNone) {
  const auto unpacker = BitUnpacker::check_bit_width(0);
  Rows positions;
  unpacker.unpack_values_in_range(0, 5, 3, 10, {}, positions);
  EXPECT_EQ(positions, (Rows{3, 4, 5, 6, 7, 8, 9}));
  unpacker.unpack_values_in_range(1, 5, 3, 10, {}, positions);
  EXPECT_TRUE(positions.empty());
}

TEST(RangeFilterTest, BoundsBeyond32BitsOnNarrowWidths) {
  const std::vector<std::uint64_t> values = {0, 0xFFFFFFFF, 7, 0xFFFFFFFE};
  const auto packed = kit::pack_bits(values, 32);
  const auto unpacker = BitUnpacker::check_bit_width(32);
  constexpr std::uint64_t kAbove = std::uint64_t{1} << 32;
  Rows positions = {1, 2};
  // A low bound above every 32-bit value matches nothing and reads nothing: an empty array
  // is not refused.
  unpacker.unpack_values_in_range(kAbove, kAbove + 5, 0, 1000, {}, positions);
  EXPECT_TRUE(positions.empty());
  // A high bound above 2^32 − 1 behaves as 2^32 − 1.
  unpacker.unpack_values_in_range(7, std::numeric_limits<std::uint64_t>::max(), 0, 4, packed, positions);
  EXPECT_EQ(positions, (Rows{1, 2, 3}));
}

TEST(RangeFilterTest, RowsPastTheArrayAreRefusedOnNarrowWidths) {
  const std::vector<std::uint64_t> values(10, 3);
  const auto packed = kit::pack_bits(values, 5);  // 7 bytes
  const auto unpacker = BitUnpacker::check_bit_width(5);
  Rows positions;
  EXPECT_EQ(invariant_text([&] { unpacker.unpack_values_in_range(0, 9, 0, 12, packed, positions); }),
            "Requested index is out of bounds.");
  // The check holds for an empty row range too: it looks at the start.
  EXPECT_EQ(invariant_text([&] { unpacker.unpack_values_in_range(0, 9, 12, 12, packed, positions); }),
            "Requested index is out of bounds.");
  unpacker.unpack_values_in_range(0, 9, 0, 10, packed, positions);
  EXPECT_EQ(positions.size(), 10u);
}

}  // namespace
}  // namespace orvalin::bitpacker
