/*
 * Validates the width and length of packed data while a codec is being opened, turning bad input
 * into an invalid-data or short-buffer error.
 */
#include "engine/columnar/column_values/u64_based/packed_area.h"

#include <fmt/format.h>


namespace orvalin::columnar {

IoResult<bitpacker::BitUnpacker> read_bit_width(std::uint8_t num_bits) {
  if (!bitpacker::BitUnpacker::is_valid_width(num_bits)) {
    return io_failure(
        IoError::invalid_data(fmt::format("Unsupported bit width {}: widths are 0 to 56 or 64", num_bits)));
  }
  return bitpacker::BitUnpacker::check_bit_width(num_bits);
}

IoResult<void> check_packed_area(std::uint64_t area_len, std::uint64_t count, const bitpacker::BitUnpacker& unpacker) {
  // Rounds up to whole bytes: 10 values of 3 bits need 37 / 8 = 4. A longer area passes, as only a
  // shortage is an error.
  const std::uint64_t needed = packed_bytes_needed(count, unpacker.num_bits());
  if (area_len < needed) {
    return io_failure(IoError::invalid_data(fmt::format(
        "Bit-packed values truncated: {} values of {} bits need {} bytes, {} present", count, unpacker.num_bits(),
        needed, area_len)));
  }
  return {};
}

IoResult<std::uint8_t> read_width_byte(OwnedBytes& bytes) {
  // Tested before bytes[0], which needs at least one byte.
  if (bytes.len() == 0) return io_failure(IoError::failed_to_fill_whole_buffer());
  const std::uint8_t byte = bytes[0];
  bytes.advance(1);
  return byte;
}

}  // namespace orvalin::columnar
