#pragma once
// Reader of a bit-packed array: values of one width laid end to end, least significant bit
// first, with no header and no padding after the last value. The unpacker holds only the width
// and its mask; every operation is handed the packed bytes, and callers keep their indexes
// inside the array.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/bytes/byte_reader.h"

namespace orvalin::bitpacker {

class BitUnpacker {
 public:
  // Width 0 to 56, or 64: any value of up to 56 bits starting at any bit of a byte lies in the
  // 8 bytes from that byte. Other widths are an invariant failure
  // ("assertion failed: num_bits <= 7 * 8 || num_bits == 64").
  static BitUnpacker check_bit_width(std::uint8_t num_bits);
  // True for the widths that check_bit_width accepts; openings test widths read from a file
  // with it and refuse the others as bad data.
  static constexpr bool is_valid_width(std::uint64_t num_bits) { return num_bits <= 56 || num_bits == 64; }

  std::uint64_t num_bits() const { return num_bits_; }
  std::uint64_t mask() const { return mask_; }

  // Value i. One unaligned 8-byte load while 8 bytes remain from the value's first byte; the
  // last few values of an array go through the tail read, which never reads past the end.
  std::uint64_t unpack_value(std::uint32_t i, std::span<const std::uint8_t> data) const {
    const std::uint64_t bit = std::uint64_t{i} * num_bits_;
    const std::uint64_t byte = bit >> 3;
    const unsigned shift = static_cast<unsigned>(bit & 7);
    if (byte + 8 <= data.size()) return (tolvaran::load_u64_le(data.data() + byte) >> shift) & mask_;
    if (num_bits_ == 0) return 0;
    return unpack_value_tail(mask_, byte, shift, data);
  }

  // Values start to start + output.size() − 1 as u32, for widths 0 to 32. Byte-aligned runs of
  // 32 values go through the one-lane block decoder.
  void unpack_values(std::uint32_t start, std::span<const std::uint8_t> data, std::span<std::uint32_t> output) const;

  // Replaces `positions` with the rows of [row_start, row_end), ascending, whose value lies in
  // [low, high]. For widths up to 32 the rows asked for must lie inside the array, else the
  // call is an invariant failure ("Requested index is out of bounds.").
  void unpack_values_in_range(std::uint64_t low, std::uint64_t high, std::uint32_t row_start, std::uint32_t row_end,
                              std::span<const std::uint8_t> data, std::vector<std::uint32_t>& positions) const;

 private:
  BitUnpacker(std::uint64_t num_bits, std::uint64_t mask) : num_bits_(num_bits), mask_(mask) {}

  // The value whose first bit is bit `shift` of byte `byte`, read from the bytes up to the end
  // of the array as if zeros followed. A first byte past the end is an invariant failure.
  static std::uint64_t unpack_value_tail(std::uint64_t mask, std::uint64_t byte, unsigned shift,
                                         std::span<const std::uint8_t> data);

  std::uint64_t num_bits_;
  std::uint64_t mask_;
};

}  // namespace orvalin::bitpacker
