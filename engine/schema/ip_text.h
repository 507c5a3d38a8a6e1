#pragma once
// The standard text of an IPv6 address: lower-case hexadecimal groups, the longest run of two
// or more zero groups (the first of equal runs) written "::", and an IPv4-mapped address as
// "::ffff:" with the IPv4 address in dotted decimal.
#include <array>
#include <cstdint>
#include <string>

namespace orvalin {

std::string format_ipv6(const std::array<std::uint8_t, 16>& address);

}  // namespace orvalin
