/*
 * Checks variable-length integers against literal bytes in both directions: seven bits go in each
 * byte, lowest group first, and the high bit marks the last byte.
 */
#include "engine/storage/vint.h"

#include <gtest/gtest.h>

namespace orvalin {
namespace {

using ByteVector = std::vector<std::uint8_t>;

TEST(VIntTest, LiteralEncodingsRoundTrip) {
  // For example, 300 is 2 * 128 + 44, so 44 (0x2C) comes first and 2 with the stop bit (0x82) ends
  // it. UINT64_MAX fills nine groups with 63 bits and leaves one bit for the tenth byte.
  const std::pair<std::uint64_t, ByteVector> cases[] = {
      {0, {0x80}},
      {127, {0xFF}},
      {128, {0x00, 0x81}},
      {300, {0x2C, 0x82}},
      {UINT64_MAX, {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x81}},
  };
  for (const auto& [value, bytes] : cases) {
    ByteVector written;
    append_vint(written, value);
    EXPECT_EQ(written, bytes) << value;
    std::size_t pos = 0;
    auto read = read_vint(bytes, pos);
    ASSERT_TRUE(read.has_value()) << value;
    EXPECT_EQ(*read, value);
    EXPECT_EQ(pos, bytes.size());
  }
}

TEST(VIntTest, ReadingFromABufferAdvancesIt) {
  // Holds 300, then 0, then a lone 0x07 without a stop bit.
  auto bytes = OwnedBytes::from_vector({0x2C, 0x82, 0x80, 0x07});
  EXPECT_EQ(read_vint(bytes).value(), 300u);
  EXPECT_EQ(read_vint(bytes).value(), 0u);
  EXPECT_EQ(bytes.len(), 1u);
  const auto truncated = read_vint(bytes);
  ASSERT_FALSE(truncated.has_value());
  EXPECT_EQ(bytes.len(), 1u);  // a failed read leaves the buffer as it was
}

TEST(VIntTest, DamagedNumbersAreInvalidData) {
  // The tenth byte has room for bit 63 only: 0x82 there would set bit 64.
  const std::pair<ByteVector, const char*> cases[] = {
      {{}, "Reach end of buffer while reading VInt"},
      {{0x01, 0x02}, "Reach end of buffer while reading VInt"},
      {ByteVector(10, 0x00), "VInt is longer than 10 bytes"},
      {{0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x82}, "VInt does not fit in 64 bits"},
  };
  for (const auto& [bytes, message] : cases) {
    std::size_t pos = 0;
    auto read = read_vint(bytes, pos);
    ASSERT_FALSE(read.has_value()) << message;
    EXPECT_EQ(read.error().kind(), IoErrorKind::InvalidData);
    EXPECT_EQ(read.error().message(), message);
  }
}

}  // namespace
}  // namespace orvalin
