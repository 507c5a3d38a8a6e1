/*
 * Decodes and encodes integers one 7-bit group at a time; the OwnedBytes reader runs the span
 * reader on a local position, so a failed read leaves the buffer where it was.
 */
#include "engine/storage/vint.h"

namespace orvalin {

// On an error, pos stays past the bytes already taken.
IoResult<std::uint64_t> read_vint(std::span<const std::uint8_t> data, std::size_t& pos) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < kMaxVIntBytes; ++i) {
    if (pos >= data.size()) return io_failure(IoError::invalid_data("Reach end of buffer while reading VInt"));
    const std::uint8_t byte = data[pos++];
    const std::uint64_t group = byte & 0x7F;
    // The tenth byte holds bit 63 alone; anything above it does not fit.
    if (i == kMaxVIntBytes - 1 && group > 1) return io_failure(IoError::invalid_data("VInt does not fit in 64 bits"));
    // 0x2C 0x82 gives 44 | (2 << 7) = 300.
    value |= group << (7 * i);
    if (byte & 0x80) return value;
  }
  return io_failure(IoError::invalid_data("VInt is longer than 10 bytes"));
}

IoResult<std::uint64_t> read_vint(OwnedBytes& bytes) {
  std::size_t pos = 0;
  auto value = read_vint(bytes.as_slice(), pos);
  if (value) bytes.advance(pos);
  return value;
}

void append_vint(std::vector<std::uint8_t>& out, std::uint64_t value) {
  // Zero skips the loop and still gets its one closing byte.
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value & 0x7F));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value | 0x80));
}

}  // namespace orvalin
