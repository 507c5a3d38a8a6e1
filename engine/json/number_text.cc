/*
 * Lets std::to_chars find the shortest digits in scientific form, then splits them into sign,
 * digits and exponent and lays these out again in the engine's own style.
 */
#include "engine/json/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace orvalin {

std::string format_f64(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

  // Shortest round-trip digits in scientific form: "d[.ddd]e[+-]x".
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (ec != std::errc()) return "NaN";  // cannot happen: 64 bytes hold any double
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));

  std::string out;
  if (text.front() == '-') {
    out.push_back('-');
    text.remove_prefix(1);
  }
  const std::size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  // atoi takes the signed, zero-padded exponent that to_chars writes: "+05" gives 5 and "-05"
  // gives -5.
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const double magnitude = std::fabs(value);
  if (magnitude != 0.0 && (magnitude >= 1e16 || magnitude < 1e-4)) {
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out.append(std::to_string(exponent));
    return out;
  }
  // For 0.00015 the digits are 15 and the exponent -4, so three zeros go between the point and the
  // digits.
  if (exponent < 0) {
    out.append("0.");
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(digits);
    return out;
  }
  // 1500 has digits 15 and exponent 3: four integer digits, so two zeros are added and then ".0".
  // 12.5 has digits 125 and exponent 1 and is split after two.
  const std::size_t integer_digits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= integer_digits) {
    out.append(digits);
    out.append(integer_digits - digits.size(), '0');
    out.append(".0");
  } else {
    out.append(digits, 0, integer_digits);
    out.push_back('.');
    out.append(digits, integer_digits);
  }
  return out;
}

}  // namespace orvalin
