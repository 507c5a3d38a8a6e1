// Single values and runs read back from arrays packed by the kit, at every width, with the
// array cut right after the last value's last bit so the final values take the tail read.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/bitpacker/bit_unpacker.h"
#include "tests/engine/bitpacker/invariant_text.h"
#include "tools/engine_kit/columnar/column_values/bit_packer.h"

namespace orvalin::bitpacker {
namespace {

using orvalin::testing::invariant_text;

std::vector<std::uint8_t> all_widths() {
  std::vector<std::uint8_t> widths;
  for (unsigned w = 0; w <= 56; ++w) widths.push_back(static_cast<std::uint8_t>(w));
  widths.push_back(64);
  return widths;
}

std::vector<std::uint64_t> random_values(std::size_t n, std::uint8_t width, std::uint32_t seed) {
  std::mt19937_64 rng(seed);
  const std::uint64_t mask = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
  std::vector<std::uint64_t> values(n);
  for (auto& v : values) v = rng() & mask;
  // The extremes of the width sit at both ends of the array.
  if (n >= 2) {
    values.front() = mask;
    values.back() = mask;
  }
  return values;
}

TEST(BitUnpackerTest, WidthCheckAcceptsUpTo56And64Only) {
  for (const unsigned width : {0u, 1u, 32u, 56u, 64u}) {
    const auto unpacker = BitUnpacker::check_bit_width(static_cast<std::uint8_t>(width));
    EXPECT_EQ(unpacker.num_bits(), width);
    EXPECT_EQ(unpacker.mask(), width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1);
  }
  for (const unsigned width : {57u, 60u, 63u, 65u, 255u}) {
    EXPECT_EQ(invariant_text([&] { BitUnpacker::check_bit_width(static_cast<std::uint8_t>(width)); }),
              "assertion failed: num_bits <= 7 * 8 || num_bits == 64")
        << width;
  }
}

TEST(BitUnpackerTest, EveryValueReadsBackAtEveryWidthFromAnUnpaddedArray) {
  for (const std::uint8_t width : all_widths()) {
    for (const std::size_t n : {1u, 7u, 8u, 9u, 203u}) {
      const auto values = random_values(n, width, width * 1000 + static_cast<std::uint32_t>(n));
      const auto packed = kit::pack_bits(values, width);
      ASSERT_EQ(packed.size(), (n * width + 7) / 8);
      const auto unpacker = BitUnpacker::check_bit_width(width);
      for (std::uint32_t i = 0; i < n; ++i) {
        ASSERT_EQ(unpacker.unpack_value(i, packed), values[i]) << "width " << int{width} << " n " << n << " i " << i;
      }
    }
  }
}

TEST(BitUnpackerTest, WidthZeroNeedsNoBytesAndWidth64IsWholeWords) {
  const auto zero = BitUnpacker::check_bit_width(0);
  EXPECT_EQ(zero.unpack_value(0, {}), 0u);
  EXPECT_EQ(zero.unpack_value(4'000'000'000u, {}), 0u);

  const std::vector<std::uint8_t> words = {1, 0, 0, 0, 0, 0, 0, 0x80, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01};
  const auto wide = BitUnpacker::check_bit_width(64);
  EXPECT_EQ(wide.unpack_value(0, words), 0x8000000000000001u);
  EXPECT_EQ(wide.unpack_value(1, words), 0x0123456789ABCDEFu);
  // An array cut inside its last value gives that value's remaining bytes, zero-extended.
  const std::span<const std::uint8_t> cut(words.data(), 13);
  EXPECT_EQ(wide.unpack_value(1, cut), 0x6789ABCDEFu);
}

TEST(BitUnpackerTest, AValueStartingPastTheEndIsRefusedNotRead) {
  const std::vector<std::uint8_t> bytes(3, 0xFF);
  const auto unpacker = BitUnpacker::check_bit_width(8);
  // Index 3 starts exactly at the end: nothing is left to read and it reads as 0.
  EXPECT_EQ(unpacker.unpack_value(3, bytes), 0u);
  EXPECT_EQ(invariant_text([&] { unpacker.unpack_value(4, bytes); }),
            "range start index 4 out of range for slice of length 3");
}

TEST(BitUnpackerTest, RunsMatchSingleReadsForEveryStartAndLength) {
  for (unsigned w = 0; w <= 32; ++w) {
    const auto width = static_cast<std::uint8_t>(w);
    const auto values = random_values(300, width, 77 + w);
    const auto packed = kit::pack_bits(values, width);
    const auto unpacker = BitUnpacker::check_bit_width(width);
    // Starts on and off a multiple of 8; lengths below and above the first aligned block.
    for (const std::uint32_t start : {0u, 1u, 7u, 8u, 13u, 64u}) {
      for (const std::uint32_t n : {0u, 1u, 39u, 40u, 41u, 100u, 300u - 64u}) {
        if (start + n > values.size()) continue;
        std::vector<std::uint32_t> out(n, 0xDEADBEEF);
        unpacker.unpack_values(start, packed, out);
        for (std::uint32_t k = 0; k < n; ++k) {
          ASSERT_EQ(out[k], values[start + k]) << "width " << w << " start " << start << " n " << n << " k " << k;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvalin::bitpacker
