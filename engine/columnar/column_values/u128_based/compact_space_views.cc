/*
 * Presents one compact-space column as addresses or as codes, and turns range filters into scans
 * of the packed codes. Reading an address unpacks the row's code and maps it to a value. Filtering
 * goes the other way: the bounds become one inclusive code range, which select_rows hands to the
 * unpacker, so rows are compared as codes and not as addresses. This works because codes rise with
 * values.
 */
#include "engine/columnar/column_values/u128_based/compact_space_views.h"

#include <algorithm>

namespace orvalin::columnar {
namespace {

constexpr u128 kLargestValue = ~u128{0};

// The rows of `rows` (cut at the column's end) whose code lies in [low, high].
void select_rows(const CompactSpaceColumn& column, std::uint32_t low, std::uint32_t high, RowRange rows,
                 std::vector<std::uint32_t>& positions) {
  // The row range may reach past the column, while the size check at opening covers only rows
  // below num_vals.
  const std::uint32_t end = std::min(rows.end, column.num_vals);
  if (rows.start >= end) {
    positions.clear();
    return;
  }
  column.unpacker.unpack_values_in_range(low, high, rows.start, end, column.data.as_slice(), positions);
}

}  // namespace

Ipv6Addr ipv6_from_u128(u128 value) {
  Ipv6Addr address{};
  // Filled from the last byte because the low 8 bits come off first: 0x0102 puts 1 in byte 14 and
  // 2 in byte 15.
  for (int i = 15; i >= 0; --i) {
    address[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
  return address;
}

u128 u128_from_ipv6(const Ipv6Addr& address) {
  u128 value = 0;
  for (const std::uint8_t byte : address) value = (value << 8) | byte;
  return value;
}

Ipv6Addr CompactAddressColumn::get_val(std::uint32_t row) const {
  return ipv6_from_u128(column_->compact_space.value_of(column_->code(row)));
}

void CompactAddressColumn::row_ids_in_value_range(ValueRange<Ipv6Addr> value_range, RowRange row_range,
                                                  std::vector<std::uint32_t>& positions) const {
  const auto codes =
      column_->compact_space.code_range(u128_from_ipv6(value_range.start), u128_from_ipv6(value_range.end));
  if (!codes) return;
  select_rows(*column_, codes->first, codes->second, row_range, positions);
}

void CompactCodeColumn::row_ids_in_value_range(ValueRange<std::uint64_t> value_range, RowRange row_range,
                                               std::vector<std::uint32_t>& positions) const {
  const CompactSpace& space = column_->compact_space;
  if (value_range.end < value_range.start || space.empty()) return;
  // Every code of a range lies in [1, last_code]; the bounds are narrowed to that.
  const std::uint64_t low = std::max<std::uint64_t>(value_range.start, 1);
  const std::uint64_t high = std::min<std::uint64_t>(value_range.end, space.last_code());
  // With codes 1 to 6, a request for 0 to 100 becomes 1 to 6, while 7 to 9 becomes 7 to 6 and
  // selects nothing. Past this test both bounds fit in 32 bits, so the casts lose nothing.
  if (low > high) return;
  select_rows(*column_, static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high), row_range, positions);
}

std::uint64_t CompactCodeColumn::min_value() const {
  // The code of the stored minimum; for a minimum outside every range, the first code above it.
  const auto codes = column_->compact_space.code_range(column_->min_value, kLargestValue);
  // With ranges 10 to 14 and 20 to 20, a minimum of 17 gives code 6. The fallback 0 belongs to no
  // range.
  return codes ? codes->first : 0;
}

// Mirrors min_value: a maximum in a gap takes the last code below it, so 17 between those ranges
// gives 5.
std::uint64_t CompactCodeColumn::max_value() const {
  const auto codes = column_->compact_space.code_range(0, column_->max_value);
  return codes ? codes->second : 0;
}

}  // namespace orvalin::columnar
