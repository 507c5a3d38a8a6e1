#pragma once
// Test kit: writes the values part of a 128-bit column in the compact space, from explicit
// inclusive ranges and one value per row. Every field can be overridden so that tests can
// write what no column writer would.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orvalin::kit {

using u128 = unsigned __int128;

struct CompactSpaceInput {
  std::vector<std::pair<u128, u128>> ranges;  // inclusive, ascending, apart
  std::vector<u128> values;                   // one per row, each inside a range
  std::uint8_t codec = 1;
  std::optional<u128> min_value;         // else the smallest value (0 without values)
  std::optional<u128> max_value;         // else the largest value
  std::optional<u128> num_vals;          // else the number of values
  std::optional<std::uint8_t> num_bits;  // else the width of the largest code
  // Written in place of the range count and the (gap, length) entries.
  std::optional<std::vector<std::uint8_t>> raw_ranges;
};

struct WrittenCompactSpace {
  std::vector<std::uint8_t> bytes;  // header, then the body
  std::size_t header_length = 0;
  std::vector<std::uint64_t> codes;  // each row's code, as written
};

WrittenCompactSpace write_compact_space(const CompactSpaceInput& input);

void append_vint128(std::vector<std::uint8_t>& out, u128 value);

}  // namespace orvalin::kit
