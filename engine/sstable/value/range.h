#pragma once
// Byte-range values, the values of a column directory:
//
//   n | b_0 | n - 1 deltas                            all LEB128
//
// with b_(i+1) = b_i + delta_i; the values are the n - 1 ranges [b_i, b_(i+1)), none when n is
// 0 or 1. Sums wrap modulo 2^64.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "engine/storage/byte_range.h"

namespace orvalin {

// Decodes the value section at `pos` into `out` (replacing its contents) and moves `pos` past
// it. False when a number is cut or oversized.
bool read_byte_range_values(tolvaran::Bytes payload, std::size_t& pos, std::vector<ByteRange>& out);

}  // namespace orvalin
