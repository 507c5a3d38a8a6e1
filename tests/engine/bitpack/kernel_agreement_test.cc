// Every kernel against a bit-by-bit reference decoder, at every width on random blocks and
// random initial values, and the kit's packers round-tripped through the decoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

// Bit t of value i (lane j = i mod lanes, its value m = i div lanes) is stream bit
// p = m·w + t of lane j, held in bit p mod 32 of the lane's word p div 32, which starts at byte
// 4·(lanes·(p div 32) + j).
std::vector<std::uint32_t> reference_values(const Bytes& input, std::size_t count, std::size_t lanes, unsigned w) {
  std::vector<std::uint32_t> values(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    for (unsigned t = 0; t < w; ++t) {
      const std::size_t p = (i / lanes) * w + t;
      const std::size_t byte = 4 * (lanes * (p / 32) + i % lanes) + (p % 32) / 8;
      values[i] |= static_cast<std::uint32_t>((input[byte] >> (p % 8)) & 1u) << t;
    }
  }
  return values;
}

Block reference_decode(Decoding decoding, const Bytes& input, std::uint32_t initial, unsigned w) {
  const auto values = reference_values(input, 128, 4, w);
  Block out;
  std::uint32_t running = initial;
  for (std::size_t i = 0; i < out.size(); ++i) {
    switch (decoding) {
      case Decoding::Plain:
        out[i] = values[i];
        break;
      case Decoding::Sorted:
        out[i] = running += values[i];
        break;
      case Decoding::Strict:
        out[i] = running += values[i] + 1;
        break;
    }
  }
  return out;
}

Bytes random_bytes(std::mt19937& random, std::size_t size) {
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Random bits, all-ones (every value at its maximum, straddling ones included) and, for the
// running sums, initial values near the wrap.
TEST(KernelAgreementTest, FourLaneKernelsMatchTheReferenceAtEveryWidth) {
  std::mt19937 random(20261214);
  for (unsigned w = 0; w <= 32; ++w) {
    const std::size_t size = 16 * w;
    std::vector<Bytes> blocks = {Bytes(size, 0xFF)};
    for (int round = 0; round < 6; ++round) blocks.push_back(random_bytes(random, size));
    for (const Bytes& exact : blocks) {
      // The same block with garbage after it decodes the same; the exact-size buffer shows
      // (under the address sanitizer) that nothing past the block is read.
      Bytes longer = exact;
      const Bytes tail = random_bytes(random, 37);
      longer.insert(longer.end(), tail.begin(), tail.end());
      for (const std::uint32_t initial : {std::uint32_t{0}, std::uint32_t{0xFFFFFFFF}, std::uint32_t(random())}) {
        for (const auto& kernel : kFourLaneKernels) {
          const Block expected = reference_decode(kernel.decoding, exact, initial, w);
          for (const Bytes* input : std::initializer_list<const Bytes*>{&exact, &longer}) {
            Block out;
            out.fill(0xA5A5A5A5);
            ASSERT_EQ(kernel.run(*input, initial, out, static_cast<std::uint8_t>(w)), size) << kernel.name;
            ASSERT_EQ(out, expected) << kernel.name << " width " << w << " initial " << initial;
          }
        }
      }
    }
  }
}

TEST(KernelAgreementTest, OneLaneKernelMatchesTheReferenceAndWritesOnly32Slots) {
  std::mt19937 random(7);
  for (unsigned w = 0; w <= 32; ++w) {
    for (const Bytes& input : {Bytes(4 * w, 0xFF), random_bytes(random, 4 * w), random_bytes(random, 4 * w)}) {
      std::vector<std::uint32_t> out(40, 0xA5A5A5A5);
      ASSERT_EQ(unpack_block_1x(input, out, static_cast<std::uint8_t>(w)), 4 * w);
      auto expected = reference_values(input, 32, 1, w);
      expected.resize(40, 0xA5A5A5A5);
      ASSERT_EQ(out, expected) << "width " << w;
    }
  }
}

// Values drawn at the full width (so their top bits are used) pack and decode back unchanged.
TEST(KernelAgreementTest, KitBlocksRoundTripThroughEveryDecoder) {
  std::mt19937 random(42);
  for (unsigned w = 1; w <= 32; ++w) {
    const std::uint8_t width = static_cast<std::uint8_t>(w);
    const std::uint32_t mask = w == 32 ? 0xFFFFFFFF : (1u << w) - 1;
    Block gaps;
    for (auto& gap : gaps) gap = static_cast<std::uint32_t>(random()) & mask;
    const std::uint32_t initial = static_cast<std::uint32_t>(random());
    Block plain, sorted, strict;
    std::uint32_t running = initial;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
      plain[i] = gaps[i];
      sorted[i] = running += gaps[i];
    }
    running = initial;
    for (std::size_t i = 0; i < gaps.size(); ++i) strict[i] = running += gaps[i] + 1;

    const std::pair<Decoding, kit::PackResult> packed[] = {
        {Decoding::Plain, kit::pack_block_4x(plain, width)},
        {Decoding::Sorted, kit::pack_sorted_block_4x(sorted, initial, width)},
        {Decoding::Strict, kit::pack_strict_sorted_block_4x(strict, initial, width)},
    };
    for (const auto& [decoding, bytes] : packed) {
      ASSERT_TRUE(bytes.has_value()) << bytes.error();
      const Block& expected = decoding == Decoding::Plain ? plain : decoding == Decoding::Sorted ? sorted : strict;
      for (const auto& kernel : kFourLaneKernels) {
        if (kernel.decoding != decoding) continue;
        Block out{};
        kernel.run(*bytes, initial, out, width);
        ASSERT_EQ(out, expected) << kernel.name << " width " << w;
      }
    }

    // One-lane: the first 32 values, plain and as the gaps of both sorted forms.
    std::array<std::uint32_t, 32> values;
    std::copy_n(sorted.begin(), 32, values.begin());
    const std::array<std::uint32_t, 32> strict_values = [&] {
      std::array<std::uint32_t, 32> head;
      std::copy_n(strict.begin(), 32, head.begin());
      return head;
    }();
    std::array<std::uint32_t, 32> out{};
    unpack_block_1x(kit::pack_sorted_block_1x(values, initial, width).value(), out, width);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), gaps.begin())) << "width " << w;
    unpack_block_1x(kit::pack_strict_sorted_block_1x(strict_values, initial, width).value(), out, width);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), gaps.begin())) << "width " << w;
    std::copy_n(plain.begin(), 32, values.begin());
    unpack_block_1x(kit::pack_block_1x(values, width).value(), out, width);
    EXPECT_EQ(out, values) << "width " << w;
  }
}

}  // namespace
}  // namespace orvalin::bitpack
