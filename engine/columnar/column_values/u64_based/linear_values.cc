/*
 * Opens and scans a column that stores one line for all rows plus a packed residual per row.
 * Opening consumes the stats, line and width in turn, so the bytes left over are the packed area
 * that the reader keeps.
 */
#include "engine/columnar/column_values/u64_based/linear_values.h"

#include <algorithm>

#include "engine/columnar/column_values/u64_based/packed_area.h"

namespace orvalin::columnar {

void LinearValues::row_ids_in_code_range(std::uint64_t low, std::uint64_t high, RowRange rows,
                                         std::vector<std::uint32_t>& positions) const {
  const std::uint32_t end = std::min(rows.end, stats_.num_rows);
  if (low > high || rows.start >= end) return;
  const auto data = data_.as_slice();
  // Unsigned, because the running product may wrap, which signed arithmetic does not allow.
  const auto slope = static_cast<std::uint64_t>(line_.slope);
  // slope × row carried by adding the slope, as the product wraps the same way.
  std::uint64_t scaled = slope * rows.start;
  for (std::uint32_t row = rows.start; row < end; ++row, scaled += slope) {
    // With slope 3 × 2^31 (1.5) and intercept 10, row 3 has the line value 10 + 4 = 14, to which
    // its residual is added.
    const std::uint64_t code = ValueLine::at_scaled(line_.intercept, scaled) + unpacker_.unpack_value(row, data);
    if (low <= code && code <= high) positions.push_back(row);
  }
}

IoResult<LinearValues> open_linear_values(OwnedBytes bytes) {
  auto stats = read_column_stats(bytes);
  if (!stats) return io_failure(std::move(stats.error()));
  auto line = read_value_line(bytes);
  if (!line) return io_failure(std::move(line.error()));
  auto width = read_width_byte(bytes);
  if (!width) return io_failure(std::move(width.error()));
  auto unpacker = read_bit_width(*width);
  if (!unpacker) return io_failure(std::move(unpacker.error()));
  // Checked once for all rows, so the scan needs no bounds test of its own.
  if (auto fits = check_packed_area(bytes.len(), stats->num_rows, *unpacker); !fits) {
    return io_failure(std::move(fits.error()));
  }
  return LinearValues(std::move(bytes), *stats, *line, *unpacker);
}

}  // namespace orvalin::columnar
