// Compact-space columns cut at every length and with every byte flipped: opening and reading
// every row and range gives values or errors, never a read outside the bytes (run under the
// sanitizers) or a crash.
#include <gtest/gtest.h>

#include "tests/engine/columnar/u128/compact_space_test_support.h"
#include "tests/support/damage_sweep.h"

namespace orvalin {
namespace {

using columnar::u128;
using testing::address;

// True when the column opened, so that the sweep can tell it reached the reads.
bool exercise(const std::vector<std::uint8_t>& bytes) {
  auto column = testing::open_values(bytes);
  if (!column) return false;
  auto shared = std::make_shared<const columnar::CompactSpaceColumn>(std::move(*column));
  const columnar::CompactAddressColumn addresses(shared);
  const columnar::CompactCodeColumn codes(shared);
  for (std::uint32_t row = 0; row < shared->num_vals; ++row) {
    (void)addresses.get_val(row);
    (void)codes.get_val(row);
  }
  (void)codes.min_value();
  (void)codes.max_value();
  std::vector<std::uint32_t> positions;
  for (const auto& [low, high] : {std::pair<u128, u128>{0, ~u128{0}}, {11, 33}, {14, 20}, {40, 50}, {0, 10}}) {
    addresses.row_ids_in_value_range({address(low), address(high)}, {0, 1000}, positions);
    EXPECT_LE(positions.size(), shared->num_vals);
  }
  for (const auto& [low, high] : {std::pair<std::uint64_t, std::uint64_t>{0, ~std::uint64_t{0}}, {2, 4}, {7, 9}}) {
    codes.row_ids_in_value_range({low, high}, {0, 1000}, positions);
  }
  return true;
}

TEST(CompactSpaceSweep, CutsAndFlippedBytesNeverReadOutside) {
  for (const std::optional<std::uint8_t> width : {std::optional<std::uint8_t>{}, std::optional<std::uint8_t>{40}}) {
    kit::CompactSpaceInput input;
    input.ranges = {{10, 13}, {20, 22}, {33, 33}};
    for (u128 v : {10, 11, 12, 13, 20, 21, 22, 33, 12, 33}) input.values.push_back(v);
    input.num_bits = width;
    const auto bytes = kit::write_compact_space(input).bytes;
    tolvaran::testing::for_each_cut(bytes, [&](const std::vector<std::uint8_t>& cut) { exercise(cut); });
    std::size_t opened_after_flips = 0;
    tolvaran::testing::for_each_flip(
        bytes, [&](const std::vector<std::uint8_t>& damaged) { opened_after_flips += exercise(damaged) ? 1 : 0; },
        {0xFF, 0x01, 0x80, 0x40});
    EXPECT_GT(opened_after_flips, 0u);
  }
}

}  // namespace
}  // namespace orvalin
