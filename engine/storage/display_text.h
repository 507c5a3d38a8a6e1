#pragma once
// The engine's texts for a byte count and a date-time.
#include <compare>
#include <cstdint>
#include <string>

namespace orvalin {

// The engine's date-time value: nanoseconds since 1970-01-01 00:00:00 UTC.
struct DateTime {
  std::int64_t nanoseconds = 0;
  auto operator<=>(const DateTime&) const = default;
};

// Decimal units (powers of 1,000): "999 B", "1.50 KB", "1000.00 KB", "2.50 PB".
std::string format_byte_count(std::uint64_t bytes);

// RFC 3339 in UTC with a four-digit year and the sub-second part only when it is not zero,
// trailing zeros removed: "1970-01-01T00:00:01.5Z", "1969-12-31T23:59:59.999999999Z".
std::string fmt_date_time(DateTime t);

}  // namespace orvalin
