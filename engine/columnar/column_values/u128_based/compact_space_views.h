#pragma once
// The two ColumnValues over one compact-space column: the address view, whose values are IPv6
// addresses, and the code view, whose values are the compact codes themselves.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/columnar/column_values/column_values_reads.h"
#include "engine/columnar/column_values/u128_based/compact_space_column.h"

namespace orvalin::columnar {

// 16 bytes, most significant first.
using Ipv6Addr = std::array<std::uint8_t, 16>;

Ipv6Addr ipv6_from_u128(u128 value);
u128 u128_from_ipv6(const Ipv6Addr& address);

class CompactAddressColumn final : public ColumnValuesReads<CompactAddressColumn, Ipv6Addr> {
 public:
  explicit CompactAddressColumn(SharedCompactSpaceColumn column) : column_(std::move(column)) {}

  Ipv6Addr get_val(std::uint32_t row) const override;
  // Addresses [start, end]: the rows whose value lies in it, through the codes of the ranges
  // that the bounds reach.
  void row_ids_in_value_range(ValueRange<Ipv6Addr> value_range, RowRange row_range,
                              std::vector<std::uint32_t>& positions) const override;
  Ipv6Addr min_value() const override { return ipv6_from_u128(column_->min_value); }
  Ipv6Addr max_value() const override { return ipv6_from_u128(column_->max_value); }
  std::uint32_t num_values() const override { return column_->num_vals; }

 private:
  SharedCompactSpaceColumn column_;
};

class CompactCodeColumn final : public ColumnValuesReads<CompactCodeColumn, std::uint64_t> {
 public:
  explicit CompactCodeColumn(SharedCompactSpaceColumn column) : column_(std::move(column)) {}

  std::uint64_t get_val(std::uint32_t row) const override { return column_->code(row); }
  // Codes [start, end], kept within the codes of the ranges. Bounds above 32 bits are clamped,
  // never cut to their low bits, which would land in an unrelated range.
  void row_ids_in_value_range(ValueRange<std::uint64_t> value_range, RowRange row_range,
                              std::vector<std::uint32_t>& positions) const override;
  // The codes of the column's smallest and largest values.
  std::uint64_t min_value() const override;
  std::uint64_t max_value() const override;
  std::uint32_t num_values() const override { return column_->num_vals; }

 private:
  SharedCompactSpaceColumn column_;
};

}  // namespace orvalin::columnar
