#pragma once
// ValueLine: the interpolation line of the linear codecs. The slope is a signed fixed-point
// number with 32 fractional bits; line(x) = intercept + ((slope × x) >> 32), with a wrapping
// product, an arithmetic shift and a wrapping sum. Stored as two VInt: the slope's 64 bits as
// an unsigned number, then the intercept.
#include <cstdint>

#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin::columnar {

struct ValueLine {
  std::int64_t slope = 0;
  std::uint64_t intercept = 0;

  // `scaled_x` is slope × x modulo 2^64, which range scans carry from row to row by adding.
  static std::uint64_t at_scaled(std::uint64_t intercept, std::uint64_t scaled_x) {
    return intercept + static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled_x) >> 32);
  }
  std::uint64_t eval(std::uint32_t x) const {
    return at_scaled(intercept, static_cast<std::uint64_t>(slope) * x);
  }
};

// Reads a line from the front of `bytes` and moves its start past it.
IoResult<ValueLine> read_value_line(OwnedBytes& bytes);

}  // namespace orvalin::columnar
