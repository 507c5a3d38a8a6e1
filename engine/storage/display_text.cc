/*
 * Writes byte counts and timestamps as text. A timestamp is split by floor division into seconds
 * and nanoseconds, then into days and a second of the day, so the remainders stay non-negative
 * before 1970 too. civil_from_days turns the day number into a date, and the fraction is added
 * last.
 */
#include "engine/storage/display_text.h"

#include <fmt/format.h>

namespace orvalin {
namespace {

struct ByteUnit {
  std::uint64_t divisor;
  const char* name;
};

// Largest first, since the first unit that fits is taken: 1,500 bytes fall through to KB and print
// as 1.50 KB.
constexpr ByteUnit kByteUnits[] = {
    {1'000'000'000'000'000, "PB"}, {1'000'000'000'000, "TB"}, {1'000'000'000, "GB"}, {1'000'000, "MB"}, {1'000, "KB"},
};

// C++ division truncates towards zero, so -1 / 86,400 is 0; this gives -1, the day before the
// epoch.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Days since 1970-01-01 to the proleptic Gregorian date, in 400-year eras of 146,097 days
// counted from 0000-03-01 so that the leap day falls at the end of each year.
CivilDate civil_from_days(std::int64_t days) {
  // Moves the count to start at 0000-03-01. For day 0 this leads to era 4, day_of_era 135,080,
  // year_of_era 369, day_of_year 306 and shifted_month 10, which is 1 January 1970.
  days += 719'468;
  const std::int64_t era = floor_div(days, 146'097);
  const auto day_of_era = static_cast<unsigned>(days - era * 146'097);
  const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;  // March is 0
  const unsigned day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  const unsigned month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  // January and February close a year that began in March, so they belong to the next calendar
  // year.
  const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

}  // namespace

std::string format_byte_count(std::uint64_t bytes) {
  for (const auto& unit : kByteUnits) {
    if (bytes >= unit.divisor) {
      return fmt::format("{:.2f} {}", static_cast<double>(bytes) / static_cast<double>(unit.divisor), unit.name);
    }
  }
  return fmt::format("{} B", bytes);
}

std::string fmt_date_time(DateTime t) {
  constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
  constexpr std::int64_t kSecondsPerDay = 86'400;
  const std::int64_t seconds = floor_div(t.nanoseconds, kNanosPerSecond);
  std::int64_t nanos = t.nanoseconds % kNanosPerSecond;  // the remainder of the floor division
  if (nanos < 0) nanos += kNanosPerSecond;
  const std::int64_t days = floor_div(seconds, kSecondsPerDay);
  const std::int64_t second_of_day = seconds - days * kSecondsPerDay;
  const CivilDate date = civil_from_days(days);

  std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", date.year, date.month, date.day,
                                 second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60);
  if (nanos != 0) {
    // Padding to nine digits keeps the leading zeros: 5,000,000 ns becomes 005000000, then .005.
    std::string fraction = fmt::format("{:09}", nanos);
    while (fraction.back() == '0') fraction.pop_back();
    text += '.';
    text += fraction;
  }
  text += 'Z';
  return text;
}

}  // namespace orvalin
