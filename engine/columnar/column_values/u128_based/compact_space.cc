#include "engine/columnar/column_values/u128_based/compact_space.h"

#include <algorithm>

namespace orvalin::columnar {

ValuePlace CompactSpace::place_of(u128 value) const {
  if (ranges_.empty()) return {};
  // The last range starting at or below the value; the first range when the value is below all.
  const auto above = std::upper_bound(ranges_.begin(), ranges_.end(), value,
                                      [](u128 v, const CompactRange& range) { return v < range.start; });
  const std::size_t index = above == ranges_.begin() ? 0 : static_cast<std::size_t>(above - ranges_.begin()) - 1;
  const CompactRange& range = ranges_[index];
  if (range.start <= value && value <= range.end) {
    return {true, index, range.compact_start + static_cast<std::uint32_t>(value - range.start)};
  }
  return {false, value > range.end ? index + 1 : index, 0};
}

u128 CompactSpace::value_of(std::uint32_t code) const {
  if (ranges_.empty()) return 0;
  const auto above =
      std::upper_bound(ranges_.begin(), ranges_.end(), code,
                       [](std::uint32_t c, const CompactRange& range) { return c < range.compact_start; });
  // Code 0 lies below every range: the first range's start stands for it.
  if (above == ranges_.begin()) return ranges_.front().start;
  const CompactRange& range = *(above - 1);
  return range.start + (code - range.compact_start);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> CompactSpace::code_range(u128 low, u128 high) const {
  if (high < low || ranges_.empty()) return std::nullopt;
  const ValuePlace from = place_of(low);
  const ValuePlace to = place_of(high);
  // A lower bound above the last range has no range above its gap: nothing lies at or above it.
  if (!from.inside && from.index == ranges_.size()) return std::nullopt;
  const std::uint32_t first = from.inside ? from.code : ranges_[from.index].compact_start;
  if (!to.inside && !from.inside && to.index == from.index) return std::nullopt;
  if (!to.inside && to.index == 0) return std::nullopt;
  const std::uint32_t last = to.inside ? to.code : ranges_[to.index - 1].last_code();
  if (first > last) return std::nullopt;
  return std::pair{first, last};
}

}  // namespace orvalin::columnar
