/*
 * Decodes one variable-length 128-bit number, stopping at the byte whose top bit is set and
 * refusing input that is cut off, too long or too large.
 */
#include "engine/columnar/column_values/u128_based/vint128.h"

namespace orvalin::columnar {

IoResult<u128> read_vint128(std::span<const std::uint8_t> data, std::size_t& pos) {
  u128 value = 0;
  for (std::size_t i = 0; i < kMaxVInt128Bytes; ++i) {
    if (pos >= data.size()) return io_failure(IoError::invalid_data("Reach end of buffer while reading VInt"));
    const std::uint8_t byte = data[pos++];
    const u128 group = byte & 0x7F;
    // The nineteenth byte holds bits 126 and 127 only.
    if (i == kMaxVInt128Bytes - 1 && group > 3) {
      return io_failure(IoError::invalid_data("VInt does not fit in 128 bits"));
    }
    // Bytes 0x2C and 0x82 give 44 + (2 << 7) = 300; the top bit of the second ends the number.
    value |= group << (7 * i);
    if (byte & 0x80) return value;
  }
  return io_failure(IoError::invalid_data("VInt is longer than 19 bytes"));
}

}  // namespace orvalin::columnar
