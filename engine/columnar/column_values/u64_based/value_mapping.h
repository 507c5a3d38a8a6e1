#pragma once
// The order-preserving codes of the values that numeric, boolean and date-time columns store:
// a < b exactly when value_to_u64(a) < value_to_u64(b), so a range of values is a range of
// codes. Both maps are total; a NaN keeps its payload bits both ways.
//   u64        the value itself
//   i64, date  bit 63 inverted (the smallest value codes as 0, 0 as 2^63)
//   f64        sign set: all bits inverted; sign clear: bit 63 set (−0.0 sits just below +0.0)
//   bool       false 0, true 1; any code but 0 reads as true
//   u32        the readers of start offsets: a u32 widens unchanged, a code reads as its low
//              32 bits
#include <bit>
#include <concepts>
#include <cstdint>

#include "engine/storage/display_text.h"

namespace orvalin::columnar {

template <class T>
concept ColumnCodeValue = std::same_as<T, std::uint64_t> || std::same_as<T, std::int64_t> ||
                          std::same_as<T, DateTime> || std::same_as<T, double> || std::same_as<T, bool> ||
                          std::same_as<T, std::uint32_t>;

inline constexpr std::uint64_t kCodeTopBit = std::uint64_t{1} << 63;

template <ColumnCodeValue T>
constexpr std::uint64_t value_to_u64(T value) {
  if constexpr (std::same_as<T, std::uint64_t> || std::same_as<T, std::uint32_t>) {
    return value;
  } else if constexpr (std::same_as<T, std::int64_t>) {
    return static_cast<std::uint64_t>(value) ^ kCodeTopBit;
  } else if constexpr (std::same_as<T, DateTime>) {
    return static_cast<std::uint64_t>(value.nanoseconds) ^ kCodeTopBit;
  } else if constexpr (std::same_as<T, double>) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits & kCodeTopBit) != 0 ? ~bits : bits | kCodeTopBit;
  } else {
    return value ? 1 : 0;
  }
}

template <ColumnCodeValue T>
constexpr T u64_to_value(std::uint64_t code) {
  if constexpr (std::same_as<T, std::uint64_t>) {
    return code;
  } else if constexpr (std::same_as<T, std::uint32_t>) {
    return static_cast<std::uint32_t>(code);
  } else if constexpr (std::same_as<T, std::int64_t>) {
    return static_cast<std::int64_t>(code ^ kCodeTopBit);
  } else if constexpr (std::same_as<T, DateTime>) {
    return DateTime{static_cast<std::int64_t>(code ^ kCodeTopBit)};
  } else if constexpr (std::same_as<T, double>) {
    return std::bit_cast<double>((code & kCodeTopBit) != 0 ? code & ~kCodeTopBit : ~code);
  } else {
    return code != 0;
  }
}

}  // namespace orvalin::columnar
