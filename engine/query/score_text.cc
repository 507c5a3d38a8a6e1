#include "engine/query/score_text.h"

#include <charconv>
#include <cmath>

namespace orvalin {

std::string format_score(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The largest float written out in full has 39 digits; the smallest 45 decimals past "0.".
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace orvalin
