#pragma once
// The compact space of a 128-bit column: ascending, inclusive value ranges whose values are
// numbered consecutively from 1 across the ranges (gaps between ranges get no numbers). Codes
// increase with the values they stand for, so a value range becomes one code range.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/columnar/column_values/u128_based/vint128.h"

namespace orvalin::columnar {

struct CompactRange {
  u128 start = 0;  // inclusive
  u128 end = 0;    // inclusive
  std::uint32_t compact_start = 0;

  std::uint32_t last_code() const { return compact_start + static_cast<std::uint32_t>(end - start); }
};

// Where a value falls: inside range `index` with its code, or in gap `index`, the gap below
// range `index` (the index equals the range count above the last range).
struct ValuePlace {
  bool inside = false;
  std::size_t index = 0;
  std::uint32_t code = 0;  // inside only
};

class CompactSpace {
 public:
  CompactSpace() = default;
  // The ranges must ascend and their codes fit in 32 bits, as open_compact_space_column checks.
  explicit CompactSpace(std::vector<CompactRange> ranges) : ranges_(std::move(ranges)) {}

  const std::vector<CompactRange>& ranges() const { return ranges_; }
  bool empty() const { return ranges_.empty(); }
  std::uint32_t last_code() const { return ranges_.empty() ? 0 : ranges_.back().last_code(); }

  ValuePlace place_of(u128 value) const;
  // The value of a code of 1 to last_code(); other codes give a value in no range, found
  // without reading outside the ranges.
  u128 value_of(std::uint32_t code) const;
  // The inclusive code range of the values [low, high]; none when no value of a range lies in
  // it (also when low > high or there are no ranges).
  std::optional<std::pair<std::uint32_t, std::uint32_t>> code_range(u128 low, u128 high) const;

 private:
  std::vector<CompactRange> ranges_;
};

}  // namespace orvalin::columnar
