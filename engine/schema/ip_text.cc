/*
 * Formats the 16 address bytes by pairing them into eight big-endian groups, taking the mapped
 * form early, then finding the zero run to shorten and writing the groups around it.
 */
#include "engine/schema/ip_text.h"

#include <fmt/format.h>

namespace orvalin {

std::string format_ipv6(const std::array<std::uint8_t, 16>& a) {
  std::array<std::uint16_t, 8> groups{};
  for (std::size_t i = 0; i < 8; ++i) groups[i] = static_cast<std::uint16_t>((a[2 * i] << 8) | a[2 * i + 1]);

  const bool ipv4_mapped = groups[0] == 0 && groups[1] == 0 && groups[2] == 0 && groups[3] == 0 && groups[4] == 0 &&
                           groups[5] == 0xFFFF;
  if (ipv4_mapped) return fmt::format("::ffff:{}.{}.{}.{}", a[12], a[13], a[14], a[15]);

  std::size_t best_start = 8, best_length = 0;
  for (std::size_t i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  // A lone zero group is written as "0". Position 8 matches no group, so it means there is no run
  // to shorten.
  if (best_length < 2) best_start = 8;

  std::string out;
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best_start) {
      out.append("::");
      // The loop's own ++i takes the last step past the run. No extra colon follows "::", so
      // 2001:db8:0:0:0:0:0:1 gives "2001:db8::1".
      i += best_length - 1;
      continue;
    }
    if (!out.empty() && out.back() != ':') out.push_back(':');
    out.append(fmt::format("{:x}", groups[i]));
  }
  return out;
}

}  // namespace orvalin
