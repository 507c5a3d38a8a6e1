#pragma once
// Linear codec: the stats, one line over the rows, a width byte and every row's residual above
// the line bit-packed. The code of row r is line(r) + P(r); min_value and gcd take no part.
#include <cstdint>
#include <vector>

#include "engine/bitpacker/bit_unpacker.h"
#include "engine/columnar/column_values/column_values.h"
#include "engine/columnar/column_values/u64_based/column_stats.h"
#include "engine/columnar/column_values/u64_based/value_line.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin::columnar {

class LinearValues {
 public:
  LinearValues(OwnedBytes data, ColumnStats stats, ValueLine line, bitpacker::BitUnpacker unpacker)
      : data_(std::move(data)), stats_(stats), line_(line), unpacker_(unpacker) {}

  std::uint64_t code(std::uint32_t row) const { return line_.eval(row) + unpacker_.unpack_value(row, data_.as_slice()); }
  // Appends the rows of `rows` below num_rows whose code lies in [low, high].
  void row_ids_in_code_range(std::uint64_t low, std::uint64_t high, RowRange rows,
                             std::vector<std::uint32_t>& positions) const;
  const ColumnStats& stats() const { return stats_; }

 private:
  OwnedBytes data_;
  ColumnStats stats_;
  ValueLine line_;
  bitpacker::BitUnpacker unpacker_;
};

// Opens the codec data that follows the codec byte.
IoResult<LinearValues> open_linear_values(OwnedBytes bytes);

}  // namespace orvalin::columnar
