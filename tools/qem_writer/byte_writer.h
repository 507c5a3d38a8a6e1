/*
 * The appending functions grow the vector at its end, while store_le fills in a field that was
 * appended earlier. Integers are taken apart by shifts, so the bytes written do not depend on the
 * byte order of the host.
 */
#pragma once
// Appending little- and big-endian integers and LEB128 numbers to a byte vector, and
// overwriting fixed-width fields in place.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/bytes/byte_reader.h"

namespace tolvaran::writer {

using ByteVector = std::vector<std::uint8_t>;

// Writes the lowest byte first and drops whatever lies above the width: 0x0102 with width 2 gives
// 02 01. The width must not exceed 8, as a shift by 64 bits is undefined.
inline void append_le(ByteVector& out, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline void append_u16_le(ByteVector& out, std::uint16_t value) { append_le(out, value, 2); }
inline void append_u32_le(ByteVector& out, std::uint32_t value) { append_le(out, value, 4); }
inline void append_u64_le(ByteVector& out, std::uint64_t value) { append_le(out, value, 8); }

inline void append_u32_be(ByteVector& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void append_leb128(ByteVector& out, std::uint64_t value) {
  while (value >= 0x80) {
    // The cast keeps the low eight bits, of which the top one is set to say that more follow: 300
    // gives AC 02.
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

inline void append_bytes(ByteVector& out, Bytes bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
inline void append_text(ByteVector& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Overwrites `width` bytes at `offset`; the caller guarantees the range exists.
inline void store_le(ByteVector& out, std::size_t offset, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline Bytes as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace tolvaran::writer
