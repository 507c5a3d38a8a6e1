#pragma once
// The values part of an IpAddr column:
//
//   num_vals (VInt, ignored) | codec code (1 byte, 1 = compact space) | body
//
// and the compact-space body (m bytes, footer of L bytes):
//
//   codes, bit-packed | footer | L (u32)
//
// footer: 8 reserved bytes | min_value | max_value | num_vals (VInt128 each) | num_bits (1 byte)
//         | range count R (VInt) | R × (gap, length) (VInt128 each)
//
// Range i starts `gap` above the previous range's end (above 0 for the first) and ends `length`
// above its start.
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/bitpacker/bit_unpacker.h"
#include "engine/columnar/column_values/u128_based/compact_space.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin::columnar {

inline constexpr std::uint8_t kCompactSpaceCodec = 1;

struct U128ColumnHeader {
  std::uint32_t num_vals = 0;
  std::uint8_t codec = 0;
};

// Reads the header from the front of `bytes` and moves its start past it. Errors: "Reach end of
// buffer while reading VInt" (invalid data), "failed to fill whole buffer" (unexpected end of
// data) with no codec byte, "Unknown code `{code}.`" (invalid data) for a codec other than 1.
IoResult<U128ColumnHeader> read_u128_column_header(OwnedBytes& bytes);

struct CompactSpaceColumn {
  OwnedBytes data;  // the whole body; the codes start at its first byte
  bitpacker::BitUnpacker unpacker;
  u128 min_value = 0;
  u128 max_value = 0;
  CompactSpace compact_space;
  std::uint32_t num_vals = 0;
  std::uint8_t num_bits = 0;

  std::uint32_t code(std::uint32_t row) const {
    return static_cast<std::uint32_t>(unpacker.unpack_value(row, data.as_slice()));
  }
};

using SharedCompactSpaceColumn = std::shared_ptr<const CompactSpaceColumn>;

// Opens the body that follows the header. Errors: "failed to fill whole buffer" for a footer
// shorter than its 8 reserved bytes or one without its width byte; "Reach end of buffer while
// reading VInt" for a number cut off. Invalid data, too: a body too short for its footer length,
// a width the unpacker does not read, ranges whose values pass 2^128 − 1 or whose codes pass
// 2^32 − 1, and codes that do not fit before the footer.
IoResult<CompactSpaceColumn> open_compact_space_column(OwnedBytes body);

}  // namespace orvalin::columnar
