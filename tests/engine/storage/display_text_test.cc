/*
 * Pins the exact text of byte counts and timestamps, mainly at unit boundaries and at the limits
 * of 64-bit integers.
 */
#include "engine/storage/display_text.h"

#include <gtest/gtest.h>

namespace orvalin {
namespace {

TEST(DisplayTextTest, ByteCountsUseDecimalUnits) {
  // The unit is chosen before rounding, so 999,999 stays in KB and shows as 1000.00 KB. Values
  // beyond 1000 PB stay in PB.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 B"},           {999, "999 B"},           {1'000, "1.00 KB"},     {1'500, "1.50 KB"},
      {999'999, "1000.00 KB"}, {1'000'000, "1.00 MB"}, {1'234'567, "1.23 MB"}, {1'000'000'000, "1.00 GB"},
      {1'000'000'000'000, "1.00 TB"}, {2'500'000'000'000'000, "2.50 PB"},
      {UINT64_MAX, "18446.74 PB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(format_byte_count(bytes), text) << bytes;
}

TEST(DisplayTextTest, DateTimesAreRfc3339InUtc) {
  // Values are nanoseconds from 1970. Trailing zeros of the fraction are dropped, and a negative
  // value counts back, so -1 is the last nanosecond of 1969.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {1'500'000'000, "1970-01-01T00:00:01.5Z"},
      {10, "1970-01-01T00:00:00.00000001Z"},
      {86'400'000'000'000, "1970-01-02T00:00:00Z"},
      {-1, "1969-12-31T23:59:59.999999999Z"},
      {951'782'400'000'000'000, "2000-02-29T00:00:00Z"},
      {INT64_MIN, "1677-09-21T00:12:43.145224192Z"},
      {INT64_MAX, "2262-04-11T23:47:16.854775807Z"},
  };
  for (const auto& [nanos, text] : cases) EXPECT_EQ(fmt_date_time(DateTime{nanos}), text) << nanos;
}

}  // namespace
}  // namespace orvalin
