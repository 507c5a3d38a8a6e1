// The many-blocks-at-a-time keyed output stream equals the BLAKE3 library's extendable output.
#include <gtest/gtest.h>

#include <vector>

#include "base/crypto/blake3_keystream.h"

namespace tolvaran {
namespace {

TEST(Blake3Keystream, EqualsLibraryOutput) {
  Key32 key;
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 13 + 5);
  // A BLAKE3 block has 64 bytes, so these inputs run from empty to exactly one full block.
  for (std::size_t input_length : {0u, 1u, 6u, 63u, 64u}) {
    std::vector<std::uint8_t> input(input_length);
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<std::uint8_t>(200 - i);
    Blake3Hasher hasher = Blake3Hasher::keyed(key);
    hasher.update(input);
    // Lengths sit on and beside one block (64) and eight blocks (512). The last, 70001, is 1093
    // blocks and 49 bytes, so it ends in a partial block.
    for (std::size_t length : {0u, 1u, 63u, 64u, 65u, 511u, 512u, 513u, 4096u, 70001u}) {
      std::vector<std::uint8_t> expected(length);
      hasher.finalize_xof(0, expected);
      // XOR into zeros leaves the bare stream, which can be compared directly.
      std::vector<std::uint8_t> buffer(length, 0);
      xor_keyed_short_input_stream(key, input, buffer);
      ASSERT_EQ(buffer, expected) << "input " << input_length << ", length " << length;
    }
  }
}

TEST(Blake3Keystream, XorsIntoExistingBytes) {
  const Key32 key{};
  std::vector<std::uint8_t> data(1000, 0x5A);
  const auto original = data;
  const std::uint8_t input[] = {1, 2, 3};
  xor_keyed_short_input_stream(key, input, data);
  // Without this check, a function that did nothing would pass the round trip below.
  EXPECT_NE(data, original);
  xor_keyed_short_input_stream(key, input, data);
  EXPECT_EQ(data, original);
}

}  // namespace
}  // namespace tolvaran
