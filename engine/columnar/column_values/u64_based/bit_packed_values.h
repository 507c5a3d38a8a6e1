#pragma once
// BitPacked codec: the stats, then every row's (code − min_value) / gcd bit-packed at the
// width that the stats imply. The code of row r is min_value + gcd × P(r).
#include <cstdint>
#include <vector>

#include "engine/bitpacker/bit_unpacker.h"
#include "engine/columnar/column_values/column_values.h"
#include "engine/columnar/column_values/u64_based/column_stats.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin::columnar {

// The width of the packed values: the significant bits of the amplitude, raised to 64 from
// 2^56 on, so that it always passes the unpacker's width check.
std::uint8_t bit_packed_num_bits(const ColumnStats& stats);

class BitPackedValues {
 public:
  BitPackedValues(OwnedBytes data, ColumnStats stats, bitpacker::BitUnpacker unpacker)
      : data_(std::move(data)), stats_(stats), unpacker_(unpacker) {}

  std::uint64_t code(std::uint32_t row) const {
    return stats_.min_value + stats_.gcd * unpacker_.unpack_value(row, data_.as_slice());
  }
  // Replaces `positions` with the rows of `rows` whose code lies in [low, high]; the bounds
  // move into the packed domain and the unpacker's bulk filter compares raw packed values.
  void row_ids_in_code_range(std::uint64_t low, std::uint64_t high, RowRange rows,
                             std::vector<std::uint32_t>& positions) const;
  const ColumnStats& stats() const { return stats_; }

 private:
  OwnedBytes data_;
  ColumnStats stats_;
  bitpacker::BitUnpacker unpacker_;
};

// Opens the codec data that follows the codec byte.
IoResult<BitPackedValues> open_bit_packed_values(OwnedBytes bytes);

}  // namespace orvalin::columnar
