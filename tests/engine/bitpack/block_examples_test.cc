// Hand-checked blocks: known bytes decode to known values in every form, and the test kit's
// packers write exactly those bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "engine/bitpack/unpack_block_1x.h"
#include "tests/engine/bitpack/four_lane_kernels.h"
#include "tools/engine_kit/bitpack/block_packer.h"

namespace orvalin::bitpack {
namespace {

using testing::Block;
using testing::Decoding;
using testing::kFourLaneKernels;
using Bytes = std::vector<std::uint8_t>;

Bytes le_words(std::initializer_list<std::uint32_t> words) {
  Bytes bytes;
  for (std::uint32_t word : words) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(word >> shift));
  }
  return bytes;
}

Block filled(std::uint32_t value) {
  Block block;
  block.fill(value);
  return block;
}

Block counting_from(std::uint32_t first) {
  Block block;
  std::iota(block.begin(), block.end(), first);
  return block;
}

// Runs every kernel of the given decoding and checks its output and result.
void expect_decodes(Decoding decoding, const Bytes& input, std::uint32_t initial, std::uint8_t width,
                    const Block& expected) {
  for (const auto& kernel : kFourLaneKernels) {
    if (kernel.decoding != decoding) continue;
    Block out = filled(0xDEADBEEF);
    EXPECT_EQ(kernel.run(input, initial, out, width), 16u * width) << kernel.name;
    EXPECT_EQ(out, expected) << kernel.name << " width " << int{width};
  }
}

TEST(BlockExamplesTest, OneLaneWidthFiveCountsUpAcrossWordBoundaries) {
  const Bytes block = le_words({0x8A418820, 0xC5A92839, 0xCA307B9A, 0x38BDAB49, 0xFFBBCDEB});
  EXPECT_EQ((std::vector<std::uint8_t>{block.begin(), block.begin() + 4}), (Bytes{0x20, 0x88, 0x41, 0x8A}));
  std::array<std::uint32_t, 32> values;
  std::iota(values.begin(), values.end(), 0u);
  EXPECT_EQ(kit::pack_block_1x(values, 5).value(), block);

  std::array<std::uint32_t, 32> out{};
  EXPECT_EQ(unpack_block_1x(block, out, 5), 20u);
  EXPECT_EQ(out, values);
}

TEST(BlockExamplesTest, FourLaneValuesTakeTheirLaneInTurn) {
  // Width 1, alternating 0 and 1: lanes 1 and 3 hold every 1.
  Block alternating;
  for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2;
  const Bytes width_one = le_words({0, 0xFFFFFFFF, 0, 0xFFFFFFFF});
  EXPECT_EQ(kit::pack_block_4x(alternating, 1).value(), width_one);
  expect_decodes(Decoding::Plain, width_one, 0, 1, alternating);

  // Width 5, value 6 = value 1 of lane 2 (its bits 5 to 9): byte 8 is the only non-zero byte.
  Block single = filled(0);
  single[6] = 1;
  Bytes width_five(80, 0);
  width_five[8] = 0x20;
  EXPECT_EQ(kit::pack_block_4x(single, 5).value(), width_five);
  expect_decodes(Decoding::Plain, width_five, 0, 5, single);
}

TEST(BlockExamplesTest, WidthThirtyTwoIsTheLittleEndianWordsInOrder) {
  Bytes input(512);
  std::iota(input.begin(), input.end(), std::uint8_t{0});
  Block words;
  for (std::size_t i = 0; i < words.size(); ++i) {
    words[i] = static_cast<std::uint32_t>(input[4 * i]) | static_cast<std::uint32_t>(input[4 * i + 1]) << 8 |
               static_cast<std::uint32_t>(input[4 * i + 2]) << 16 | static_cast<std::uint32_t>(input[4 * i + 3]) << 24;
  }
  expect_decodes(Decoding::Plain, input, 0, 32, words);

  std::array<std::uint32_t, 32> out{};
  EXPECT_EQ(unpack_block_1x(input, out, 32), 128u);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), words.begin()));
}

TEST(BlockExamplesTest, WidthZeroReadsNothing) {
  const Bytes empty;
  expect_decodes(Decoding::Plain, empty, 7, 0, filled(0));
  expect_decodes(Decoding::Sorted, empty, 7, 0, filled(7));
  expect_decodes(Decoding::Strict, empty, 41, 0, counting_from(42));
  expect_decodes(Decoding::Strict, empty, 0xFFFFFFFF, 0, counting_from(0));

  std::array<std::uint32_t, 32> out;
  out.fill(9);
  EXPECT_EQ(unpack_block_1x({}, out, 0), 0u);
  EXPECT_EQ(out, (std::array<std::uint32_t, 32>{}));
}

TEST(BlockExamplesTest, SortedBlocksSumInNaturalOrderAcrossLanes) {
  // Every gap 1 from 0.
  expect_decodes(Decoding::Sorted, Bytes(16, 0xFF), 0, 1, counting_from(1));

  // One gap of 5 in lane 1: a sum along each lane would reach only slots 1, 5, 9, ...
  Block gaps = filled(0);
  gaps[1] = 5;
  Block expected = filled(105);
  expected[0] = 100;
  expect_decodes(Decoding::Sorted, kit::pack_block_4x(gaps, 3).value(), 100, 3, expected);

  // Sums wrap modulo 2^32 without complaint.
  gaps = filled(0);
  gaps[0] = 1;
  expect_decodes(Decoding::Sorted, kit::pack_block_4x(gaps, 1).value(), 0xFFFFFFFF, 1, filled(0));
  Block falling;
  for (std::size_t i = 0; i < falling.size(); ++i) falling[i] = static_cast<std::uint32_t>(127 - i);
  expect_decodes(Decoding::Sorted, Bytes(512, 0xFF), 128, 32, falling);
}

TEST(BlockExamplesTest, StrictBlocksAddOneToEveryGap) {
  expect_decodes(Decoding::Strict, Bytes(80, 0), 0xFFFFFFFF, 5, counting_from(0));
  // Every step adds 2^32: the initial value throughout.
  expect_decodes(Decoding::Strict, Bytes(512, 0xFF), 1234, 32, filled(1234));
  Block doubling;
  for (std::size_t i = 0; i < doubling.size(); ++i) doubling[i] = static_cast<std::uint32_t>(10 + 2 * (i + 1));
  expect_decodes(Decoding::Strict, Bytes(16, 0xFF), 10, 1, doubling);

  // Width 27: slot 4 (value 1 of lane 0) joins the top 5 bits of word 0 of lane 0 with the low
  // 22 bits of word 1 of lane 0, 16 bytes further on.
  Bytes input(16 * 27, 0);
  const Bytes word0 = le_words({0xF8000000});  // bits 27..31 set: gap 0 of lane 0 is 0
  const Bytes word4 = le_words({0x00200001});  // bits 0 and 21
  std::copy(word0.begin(), word0.end(), input.begin());
  std::copy(word4.begin(), word4.end(), input.begin() + 16);
  const std::uint32_t gap4 = 0x1F | (0x00200001u << 5);  // 5 high bits, then 22 low bits
  Block expected;
  std::uint32_t running = 0xFFFFFFFF;
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = running += (i == 4 ? gap4 : 0) + 1;
  expect_decodes(Decoding::Strict, input, 0xFFFFFFFF, 27, expected);
}

TEST(BlockExamplesTest, KitPackersRefuseValuesWiderThanTheWidth) {
  Block values = filled(0);
  values[17] = 8;
  const auto packed = kit::pack_block_4x(values, 3);
  ASSERT_FALSE(packed.has_value());
  EXPECT_EQ(packed.error(), "value 8 at index 17 needs more than 3 bits");
  EXPECT_FALSE(kit::pack_block_4x(values, 33).has_value());
}

}  // namespace
}  // namespace orvalin::bitpack
