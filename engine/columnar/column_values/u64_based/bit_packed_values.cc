/*
 * Opens integer columns stored as packed multiples above a minimum, and filters them by
 * translating value bounds into packed bounds. The packed width is worked out from the column's
 * statistics, so these are read first.
 */
#include "engine/columnar/column_values/u64_based/bit_packed_values.h"

#include <bit>

#include "engine/columnar/column_values/u64_based/packed_area.h"

namespace orvalin::columnar {

std::uint8_t bit_packed_num_bits(const ColumnStats& stats) {
  const std::uint64_t amplitude = stats.amplitude();
  const auto width = static_cast<std::uint8_t>(std::bit_width(amplitude));
  // Widths 57 to 63 are widened to 64. An amplitude of 255 needs 8 bits, and 0 needs none.
  return width > 56 ? 64 : width;
}

void BitPackedValues::row_ids_in_code_range(std::uint64_t low, std::uint64_t high, RowRange rows,
                                            std::vector<std::uint32_t>& positions) const {
  // An upper bound below the minimum must leave here, or high − min_value would wrap further down.
  if (low > high || high < stats_.min_value) {
    positions.clear();
    return;
  }
  // Code = min_value + gcd × p, so the codes in [low, high] are the packed values from the
  // ceiling of (low − min_value) / gcd to the floor of (high − min_value) / gcd.
  const std::uint64_t from_min = low > stats_.min_value ? low - stats_.min_value : 0;
  // The remainder test rounds up without an addition that could overflow. With minimum 100 and gcd
  // 5, codes 103 to 117 become packed 1 to 3, that is 105, 110 and 115.
  const std::uint64_t packed_low = from_min / stats_.gcd + (from_min % stats_.gcd != 0 ? 1 : 0);
  const std::uint64_t packed_high = (high - stats_.min_value) / stats_.gcd;
  unpacker_.unpack_values_in_range(packed_low, packed_high, rows.start, rows.end, data_.as_slice(), positions);
}

IoResult<BitPackedValues> open_bit_packed_values(OwnedBytes bytes) {
  auto stats = read_column_stats(bytes);
  if (!stats) return io_failure(std::move(stats.error()));
  const auto unpacker = bitpacker::BitUnpacker::check_bit_width(bit_packed_num_bits(*stats));
  // The check needs the unpacker's width and the length of `bytes`, so it runs before the buffer
  // is moved into the result.
  if (auto fits = check_packed_area(bytes.len(), stats->num_rows, unpacker); !fits) {
    return io_failure(std::move(fits.error()));
  }
  return BitPackedValues(std::move(bytes), *stats, unpacker);
}

}  // namespace orvalin::columnar
