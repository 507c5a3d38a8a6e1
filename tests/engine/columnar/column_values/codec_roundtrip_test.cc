// Every codec against the values written: single reads, batch reads, runs, the cursor, the
// stats and value-range searches, over row counts on both sides of the 512-row blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "tests/engine/columnar/column_values/column_bytes.h"

namespace orvalin::columnar {
namespace {

using testing::codec_writers;
using testing::open_values;
using Rows = std::vector<std::uint32_t>;

struct ValueSet {
  std::string name;
  std::vector<std::uint64_t> values;
};

// The generator starts from a fixed seed, so each call returns the same sets and a failing name
// always points to the same values. Adding or reordering draws changes all the random values after
// them.
std::vector<ValueSet> value_sets() {
  std::mt19937_64 rng(5);
  std::vector<ValueSet> sets;
  sets.push_back({"empty", {}});
  sets.push_back({"one", {42}});
  sets.push_back({"constant 1300", std::vector<std::uint64_t>(1300, 77)});
  // One row short of a block, exactly one block, one row over, and three full blocks plus a single
  // row (3 × 512 + 1).
  for (const std::size_t n : {511u, 512u, 513u, 1537u}) {
    std::vector<std::uint64_t> small(n), wide(n), rising(n), falling(n), stepped(n);
    for (std::size_t i = 0; i < n; ++i) {
      small[i] = rng() % 1000;
      wide[i] = rng();
      // A line of slope 37 with noise of 0 to 4, which leaves only small residuals around a fitted
      // line.
      rising[i] = 1'000'000 + 37 * i + rng() % 5;
      // Starts at the largest 64-bit value and drops along a curve, so no single line fits it. The
      // largest drop is 3 × 1536² = 7,077,888, so nothing wraps.
      falling[i] = ~std::uint64_t{0} - 3 * i * i;
      stepped[i] = 5000 + 20 * (rng() % 300);  // a gcd of 20
    }
    const std::string suffix = " " + std::to_string(n);
    sets.push_back({"small" + suffix, small});
    sets.push_back({"wide" + suffix, wide});
    sets.push_back({"rising" + suffix, rising});
    sets.push_back({"falling" + suffix, falling});
    sets.push_back({"stepped" + suffix, stepped});
  }
  return sets;
}

// The reference answer for searches: value bounds inclusive, row range half-open, rows ascending.
// An inverted value range matches nothing by itself. The rows must lie inside the values, since
// they index them directly.
Rows brute_force(const std::vector<std::uint64_t>& values, std::uint64_t low, std::uint64_t high, RowRange rows) {
  Rows out;
  for (std::uint32_t r = rows.start; r < rows.end; ++r) {
    if (low <= values[r] && values[r] <= high) out.push_back(r);
  }
  return out;
}

TEST(CodecRoundtripTest, EveryCodecReadsBackWhatWasWritten) {
  for (const auto& codec : codec_writers()) {
    for (const auto& [name, values] : value_sets()) {
      SCOPED_TRACE(codec.name + " / " + name);
      const auto column = open_values<std::uint64_t>(codec.write(values));
      ASSERT_TRUE(column);
      const auto n = static_cast<std::uint32_t>(values.size());
      ASSERT_EQ(column->num_values(), n);
      // An empty column has no smallest or largest element to compare with, and dereferencing
      // min_element of an empty vector would be undefined.
      if (n > 0) {
        EXPECT_EQ(column->min_value(), *std::ranges::min_element(values));
        EXPECT_EQ(column->max_value(), *std::ranges::max_element(values));
      }
      for (std::uint32_t r = 0; r < n; ++r) ASSERT_EQ(column->get_val(r), values[r]) << "row " << r;

      // Batch reads over rows in a scattered order, and a run from an odd start.
      Rows indexes;
      // Counts down from the last row in steps of 7, for 513 rows 512, 505 and so on to 1, so a
      // batch reader can't rely on ascending rows. Result i belongs to indexes[i].
      for (std::uint32_t r = 0; r < n; r += 7) indexes.push_back(n - 1 - r);
      std::vector<std::uint64_t> at(indexes.size());
      std::vector<std::optional<std::uint64_t>> optional_at(indexes.size());
      column->values_at(indexes, at);
      column->optional_values_at(indexes, optional_at);
      for (std::size_t i = 0; i < indexes.size(); ++i) {
        ASSERT_EQ(at[i], values[indexes[i]]);
        ASSERT_EQ(optional_at[i], values[indexes[i]]);
      }
      // Also keeps the unsigned n - 3 from wrapping for the sets of zero and one value.
      if (n > 3) {
        std::vector<std::uint64_t> run(n - 3);
        column->values_from(3, run);
        EXPECT_TRUE(std::ranges::equal(run, std::span(values).subspan(3)));
      }

      auto cursor = column->iter_values();
      EXPECT_EQ(cursor->remaining(), n);
      std::vector<std::uint64_t> iterated;
      while (auto value = cursor->next()) iterated.push_back(*value);
      EXPECT_EQ(iterated, values);
      EXPECT_EQ(cursor->remaining(), 0u);
    }
  }
}

TEST(CodecRoundtripTest, ValueRangeSearchesMatchAValueByValueSearch) {
  for (const auto& codec : codec_writers()) {
    for (const auto& [name, values] : value_sets()) {
      SCOPED_TRACE(codec.name + " / " + name);
      const auto column = open_values<std::uint64_t>(codec.write(values));
      ASSERT_TRUE(column);
      const auto n = static_cast<std::uint32_t>(values.size());
      std::vector<std::uint64_t> sorted = values;
      std::ranges::sort(sorted);
      // The full 64-bit domain must return every row asked for, and the inverted pair none.
      std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges = {{0, ~std::uint64_t{0}}, {5, 4}};
      if (n > 0) {
        // Bounds on stored values, between them, and outside the column's values.
        ranges.push_back({sorted[n / 4], sorted[n / 2]});
        // With equal values this range turns inverted, for the constant set 78 to 77, and then has
        // to come back empty.
        ranges.push_back({sorted[n / 3] + 1, sorted[2 * n / 3]});
        ranges.push_back({sorted.front(), sorted.front()});
        ranges.push_back({sorted.back(), ~std::uint64_t{0}});
        // Both guards keep a bound from wrapping: 0 - 1 would turn into the whole domain, and the
        // falling sets contain the largest 64-bit value, where + 1 would give 0.
        if (sorted.front() > 0) ranges.push_back({0, sorted.front() - 1});
        if (sorted.back() < ~std::uint64_t{0}) ranges.push_back({sorted.back() + 1, ~std::uint64_t{0}});
      }
      // All rows, the middle third, an empty range at the end, and rows 511 to 513 across the
      // first block edge. The last is clipped to the column: with 512 rows just row 511 remains,
      // with 511 rows none.
      const RowRange row_ranges[] = {{0, n}, {n / 3, n - n / 3}, {n, n}, {std::min(n, 511u), std::min(n, 514u)}};
      for (const auto& [low, high] : ranges) {
        for (const RowRange rows : row_ranges) {
          Rows positions;
          column->row_ids_in_value_range({low, high}, rows, positions);
          ASSERT_EQ(positions, brute_force(values, low, high, rows))
              << "values " << low << ".." << high << " rows " << rows.start << ".." << rows.end;
        }
      }
    }
  }
}

// One cursor carries through all the steps, so their order matters. nth(1) passes over 10 and
// returns 20, leaving three values.
TEST(CodecRoundtripTest, CursorSkipsEndWhereStepsWould) {
  const std::vector<std::uint64_t> values = {10, 20, 30, 40, 50};
  for (const auto& codec : codec_writers()) {
    SCOPED_TRACE(codec.name);
    const auto column = open_values<std::uint64_t>(codec.write(values));
    ASSERT_TRUE(column);
    auto cursor = column->iter_values();
    EXPECT_EQ(cursor->nth(1), 20u);
    EXPECT_EQ(cursor->remaining(), 3u);
    // advance_by returns the steps it could not take: 0 here after passing 30 and 40, and 4 below
    // once 50 has been read and nothing is left.
    EXPECT_EQ(cursor->advance_by(2), 0u);
    EXPECT_EQ(cursor->next(), 50u);
    EXPECT_EQ(cursor->advance_by(4), 4u);
    EXPECT_EQ(cursor->nth(0), std::nullopt);
  }
}

}  // namespace
}  // namespace orvalin::columnar
