/*
 * Reports a broken decoder contract as an invariant failure whose message carries the offending
 * numbers.
 */
#include "engine/bitpack/refusal.h"

#include <fmt/format.h>

#include "engine/storage/invariant.h"

namespace orvalin::bitpack {

void refuse_width(std::uint8_t width) {
  invariant_failed(fmt::format("Num bits must be <= 32. Was {}.", static_cast<unsigned>(width)));
}

void refuse_short_input(std::size_t input_len, std::size_t block_bytes) {
  invariant_failed(fmt::format("Compressed array seems too small. ({} < {}) ", input_len, block_bytes));
}

void refuse_small_output(std::size_t output_len, std::size_t needed) {
  // The message prints the condition that had to hold, so 16 slots where 32 are needed read as (16
  // >= 32).
  invariant_failed(fmt::format("The output array is not large enough : ({} >= {})", output_len, needed));
}

}  // namespace orvalin::bitpack
