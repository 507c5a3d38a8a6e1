// Calls outside a kernel's contract are refused with their texts before anything is read or
// written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bitpack/unpack_block_1x.h"
#include "engine/storage/invariant.h"
#include "tests/engine/bitpack/four_lane_kernels.h"

namespace orvalin::bitpack {
namespace {

using testing::Block;
using testing::kFourLaneKernels;
using Bytes = std::vector<std::uint8_t>;

// Returns the text of the refusal, or a marker that matches none of the expected texts if the
// action finishes normally. Any other exception type passes through and fails the test.
std::string refusal_text(const auto& action) {
  try {
    action();
  } catch (const InvariantViolation& failure) {
    return failure.what();
  }
  return "no refusal";
}

TEST(RefusalTest, FourLaneKernelsRefuseAShortInputAtEveryWidthAndLeaveTheOutput) {
  for (const auto& kernel : kFourLaneKernels) {
    // Starts at 1 because width 0 needs no bytes, so no input can be too short for it.
    for (unsigned w = 1; w <= 32; ++w) {
      // One byte short of a full block: 128 values of w bits take 16 * w bytes, so width 5 gets 79
      // of its 80. The trailing space in the expected text is part of the message.
      const Bytes input(16 * w - 1, 0xFF);
      Block out;
      out.fill(0xA5A5A5A5);
      const std::string expected =
          "Compressed array seems too small. (" + std::to_string(16 * w - 1) + " < " + std::to_string(16 * w) + ") ";
      EXPECT_EQ(refusal_text([&] { kernel.run(input, 3, out, static_cast<std::uint8_t>(w)); }), expected)
          << kernel.name;
      EXPECT_EQ(out, [] {
        Block untouched;
        untouched.fill(0xA5A5A5A5);
        return untouched;
      }()) << kernel.name;
    }
  }
}

TEST(RefusalTest, FourLaneKernelsRefuseWidthsAbove32WhateverTheInput) {
  // Enough for widths 33 and 40 (528 and 640 bytes) but not for 255, which would take 4080. The
  // width text is expected there too, so the width must be checked before the input size.
  const Bytes plenty(1024, 0);
  for (const auto& kernel : kFourLaneKernels) {
    for (const std::uint8_t width : {33, 40, 255}) {
      Block out{};
      EXPECT_EQ(refusal_text([&] { kernel.run(plenty, 0, out, width); }),
                "Num bits must be <= 32. Was " + std::to_string(width) + ".")
          << kernel.name;
      EXPECT_EQ(out, Block{}) << kernel.name;
    }
  }
}

TEST(RefusalTest, OneLaneKernelChecksOutputThenWidthThenInput) {
  std::vector<std::uint32_t> small(31, 7);
  // All three arguments are wrong here, and the output size is the one reported.
  EXPECT_EQ(refusal_text([&] { unpack_block_1x({}, small, 40); }), "The output array is not large enough : (31 >= 32)");
  EXPECT_EQ(small, std::vector<std::uint32_t>(31, 7));

  std::vector<std::uint32_t> out(32, 7);
  // The output now fits and 200 bytes exceed 4 * 33 = 132, which leaves the width as the only
  // fault.
  EXPECT_EQ(refusal_text([&] { unpack_block_1x(Bytes(200, 0), out, 33); }), "Num bits must be <= 32. Was 33.");
  // 32 values of 5 bits take 20 bytes, so 19 is one short.
  EXPECT_EQ(refusal_text([&] { unpack_block_1x(Bytes(19, 0), out, 5); }),
            "Compressed array seems too small. (19 < 20) ");
  EXPECT_EQ(out, std::vector<std::uint32_t>(32, 7));
}

}  // namespace
}  // namespace orvalin::bitpack
