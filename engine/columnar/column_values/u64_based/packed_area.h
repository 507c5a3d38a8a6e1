#pragma once
// Checks that the codec openings make on what they read before a reader may use it: a width
// that the bit unpacker accepts, and a packed area long enough for every row it holds, so that
// no read of an opened column reaches past its bytes.
#include <cstdint>

#include "engine/bitpacker/bit_unpacker.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin::columnar {

// Bytes that `count` values of `num_bits` bits fill: ceiling(count × num_bits / 8).
constexpr std::uint64_t packed_bytes_needed(std::uint64_t count, std::uint64_t num_bits) {
  return (count * num_bits + 7) / 8;
}

// The unpacker of a width byte read from a column; widths 57 to 63 and above 64 are bad data.
IoResult<bitpacker::BitUnpacker> read_bit_width(std::uint8_t num_bits);

// Refuses an area of `area_len` bytes that cannot hold `count` values of the unpacker's width.
IoResult<void> check_packed_area(std::uint64_t area_len, std::uint64_t count, const bitpacker::BitUnpacker& unpacker);

// The byte that follows, taken off the front ("failed to fill whole buffer" when none is left).
IoResult<std::uint8_t> read_width_byte(OwnedBytes& bytes);

}  // namespace orvalin::columnar
