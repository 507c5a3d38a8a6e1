/*
 * Decodes a line from two VInts, slope first.
 */
#include "engine/columnar/column_values/u64_based/value_line.h"

#include "engine/storage/vint.h"

namespace orvalin::columnar {

IoResult<ValueLine> read_value_line(OwnedBytes& bytes) {
  auto slope = read_vint(bytes);
  if (!slope) return io_failure(std::move(slope.error()));
  auto intercept = read_vint(bytes);
  if (!intercept) return io_failure(std::move(intercept.error()));
  // The cast keeps all 64 bits, so a slope stored as 2^64 − 1 becomes −1.
  return ValueLine{static_cast<std::int64_t>(*slope), *intercept};
}

}  // namespace orvalin::columnar
