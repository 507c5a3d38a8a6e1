#pragma once
// Writers of the values part of u64-coded columns for tests and benchmarks: the codec byte,
// the column stats (four VInt: min_value, gcd, amplitude, num_rows) and the codec's data.
// The whole-column writers pick stats, lines and widths from the values; the field writers
// put down exactly the fields they are given, so tests can build any column, odd or broken.
#include <cstdint>
#include <span>
#include <vector>

namespace orvalin::kit {

using ByteVector = std::vector<std::uint8_t>;

struct StatsFields {
  std::uint64_t min_value = 0;
  std::uint64_t gcd = 1;
  std::uint64_t amplitude = 0;
  std::uint64_t num_rows = 0;
};

// The smallest value, the greatest common divisor of every value − min (1 when all are
// equal) and the amplitude (max − min) / gcd.
StatsFields stats_of(std::span<const std::uint64_t> values);

void append_column_stats(ByteVector& out, const StatsFields& stats);

// Slope (signed, 32 fractional bits) and intercept.
struct LineFields {
  std::int64_t slope = 0;
  std::uint64_t intercept = 0;
};

// Byte 0, the stats, the packed values at the width that the stats imply.
ByteVector encode_bit_packed(const StatsFields& stats, std::span<const std::uint64_t> packed);
// Byte 1, the stats, the line, the width byte and the packed residuals.
ByteVector encode_linear(const StatsFields& stats, LineFields line, std::uint8_t num_bits,
                         std::span<const std::uint64_t> residuals);

struct BlockFields {
  LineFields line;
  std::uint8_t num_bits = 0;
  std::vector<std::uint64_t> residuals;  // at most 512
};
// Byte 2, the stats, every block's packed residuals one after the other (a full block fills
// 64 × width bytes), the block metas and their length as a little-endian u32.
ByteVector encode_blockwise_linear(const StatsFields& stats, std::span<const BlockFields> blocks);

// Whole columns that decode to `values`.
ByteVector write_bit_packed_values(std::span<const std::uint64_t> values);
ByteVector write_linear_values(std::span<const std::uint64_t> values);
ByteVector write_blockwise_linear_values(std::span<const std::uint64_t> values);

}  // namespace orvalin::kit
