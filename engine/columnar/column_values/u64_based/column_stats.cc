/*
 * Decodes the four stats in their stored order and turns the amplitude into the largest code. The
 * result is filled in only after every read and check has passed, so a failure never yields
 * partial stats.
 */
#include "engine/columnar/column_values/u64_based/column_stats.h"

#include "engine/storage/vint.h"

namespace orvalin::columnar {

IoResult<ColumnStats> read_column_stats(OwnedBytes& bytes) {
  ColumnStats stats;
  auto min_value = read_vint(bytes);
  if (!min_value) return io_failure(std::move(min_value.error()));
  auto gcd = read_vint(bytes);
  if (!gcd) return io_failure(std::move(gcd.error()));
  // amplitude() divides by the gcd, so 0 must be stopped here.
  if (*gcd == 0) return io_failure(IoError::invalid_data("GCD of 0 is forbidden"));
  auto amplitude = read_vint(bytes);
  if (!amplitude) return io_failure(std::move(amplitude.error()));
  // A largest code beyond 64 bits would wrap below the smallest; no column holds such codes.
  std::uint64_t span = 0;
  std::uint64_t max_value = 0;
  // The product is checked before the sum that uses it: min_value 10, gcd 5 and amplitude 3 give
  // span 15 and max_value 25.
  if (__builtin_mul_overflow(*gcd, *amplitude, &span) || __builtin_add_overflow(*min_value, span, &max_value)) {
    return io_failure(IoError::invalid_data("Column stats overflow: min_value + gcd * amplitude exceeds 64 bits"));
  }
  auto num_rows = read_vint(bytes);
  if (!num_rows) return io_failure(std::move(num_rows.error()));
  stats.min_value = *min_value;
  stats.gcd = *gcd;
  stats.max_value = max_value;
  stats.num_rows = static_cast<std::uint32_t>(*num_rows);
  return stats;
}

}  // namespace orvalin::columnar
