#pragma once
// Bounds-checked reads of little- and big-endian integers and LEB128 numbers from byte
// spans that come from files or the network. Nothing here reads outside the span.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace tolvaran {

using Bytes = std::span<const std::uint8_t>;

// Unchecked little-endian loads for code that has already checked the range.
inline std::uint16_t load_u16_le(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t load_u32_le(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;  // x86-64 and every target we build for are little-endian
}
inline std::uint64_t load_u64_le(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline std::uint32_t load_u32_be(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// True when [offset, offset + length) lies inside a buffer of `size` bytes, without overflow.
inline bool range_fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

inline std::optional<std::uint16_t> read_u16_le(Bytes data, std::uint64_t offset) {
  if (!range_fits(offset, 2, data.size())) return std::nullopt;
  return load_u16_le(data.data() + offset);
}
inline std::optional<std::uint32_t> read_u32_le(Bytes data, std::uint64_t offset) {
  if (!range_fits(offset, 4, data.size())) return std::nullopt;
  return load_u32_le(data.data() + offset);
}
inline std::optional<std::uint64_t> read_u64_le(Bytes data, std::uint64_t offset) {
  if (!range_fits(offset, 8, data.size())) return std::nullopt;
  return load_u64_le(data.data() + offset);
}

// Overflow-checked arithmetic on sizes and offsets taken from data.
inline std::optional<std::uint64_t> checked_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}
inline std::optional<std::uint64_t> checked_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

// Reads an unsigned LEB128 number at `pos` and advances `pos` past it. Only the low 32 bits
// are kept: groups starting at bit 35 or later are ignored and bits of the group at bit 28
// above bit 31 are lost. A number that runs into the end of the data ends there with the
// bits read so far (pos then equals data.size()). At or past the end it reads 0.
inline std::uint32_t read_leb128_u32(Bytes data, std::size_t& pos) {
  std::uint32_t value = 0;
  unsigned shift = 0;
  while (pos < data.size()) {
    const std::uint8_t byte = data[pos++];
    if (shift < 32) value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    shift += 7;
    if ((byte & 0x80) == 0) break;
  }
  return value;
}

}  // namespace tolvaran
