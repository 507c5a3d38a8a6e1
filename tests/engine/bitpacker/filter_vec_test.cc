// The eight-lane and the scalar filter give the same rows for the same slots, for every
// length (whole groups of 8 and the slots after them).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/bitpacker/filter_vec.h"

namespace orvalin::bitpacker {
namespace {

using Rows = std::vector<std::uint32_t>;

TEST(FilterVecTest, ScalarKeepsRowsInRangeInOrder) {
  Rows slots = {5, 0, 9, 7, 0xFFFFFFFF, 6};
  slots.resize(filter_vec_scalar(slots, 100, 6, 9));
  EXPECT_EQ(slots, (Rows{102, 103, 105}));
}

TEST(FilterVecTest, EightLaneAndScalarFormsAgree) {
  if (!cpu_has_avx2()) GTEST_SKIP() << "the processor has no AVX2";
  std::mt19937 rng(11);
  for (std::size_t n = 0; n <= 70; ++n) {
    // Values around the top bit too, where a signed comparison would go wrong.
    const std::pair<std::uint32_t, std::uint32_t> bounds[] = {
        {0, 0xFFFFFFFF}, {10, 20}, {0x7FFFFFF0, 0x80000010}, {0x80000000, 0xFFFFFFFF}, {20, 10}, {15, 15}};
    for (const auto& [low, high] : bounds) {
      Rows values(n);
      for (auto& v : values) {
        const std::uint32_t pick = rng() % 4;
        v = pick == 0 ? rng() % 32 : pick == 1 ? 0x7FFFFFF0 + rng() % 32 : pick == 2 ? 0xFFFFFFF0 + rng() % 16 : rng();
      }
      Rows scalar = values;
      Rows wide = values;
      scalar.resize(filter_vec_scalar(scalar, 1000, low, high));
      wide.resize(filter_vec_avx2(wide, 1000, low, high));
      ASSERT_EQ(wide, scalar) << "n " << n << " bounds " << low << ".." << high;
    }
  }
  // The chosen form agrees as well.
  Rows values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  values.resize(filter_vec(values, 0, 3, 8));
  EXPECT_EQ(values, (Rows{2, 3, 4, 5, 6, 7}));
}

}  // namespace
}  // namespace orvalin::bitpacker
