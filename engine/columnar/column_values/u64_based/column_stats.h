#pragma once
// ColumnStats: the header in front of every u64-coded column's codec data, stored as four VInt
// (min_value, gcd, amplitude, num_rows). The largest code is min_value + gcd × amplitude.
#include <cstdint>

#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin::columnar {

struct ColumnStats {
  std::uint64_t min_value = 0;
  // A common divisor of every code − min_value; never 0.
  std::uint64_t gcd = 1;
  std::uint64_t max_value = 0;
  std::uint32_t num_rows = 0;

  // (max_value − min_value) / gcd: how many gcd steps the codes span.
  std::uint64_t amplitude() const { return (max_value - min_value) / gcd; }
};

// Reads the stats from the front of `bytes` and moves its start past them. Errors (invalid
// data): a VInt cut short ("Reach end of buffer while reading VInt"), a gcd of 0 ("GCD of 0 is
// forbidden"), and a largest code that does not fit in 64 bits. Only the low 32 bits of the
// stored row count count.
IoResult<ColumnStats> read_column_stats(OwnedBytes& bytes);

}  // namespace orvalin::columnar
