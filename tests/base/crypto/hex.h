/*
 * Turns pairs of hex digits, in either case, into bytes. The array form decodes through the vector
 * form and then checks the length.
 */
#pragma once
// Hex decoding for test constants; a malformed constant is a broken test, so it aborts.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tolvaran::testing {

inline std::vector<std::uint8_t> from_hex(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    std::abort();
  };
  // Checked before the loop, which reads hex[i + 1] and would run past the end of an odd-length
  // text.
  if (hex.size() % 2 != 0) std::abort();
  std::vector<std::uint8_t> out;
  // The first digit is the high half: "1f" gives 1 << 4 | 15 = 31.
  for (std::size_t i = 0; i < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  return out;
}

// N counts bytes, not digits: N = 4 needs exactly 8 digits.
template <std::size_t N>
std::array<std::uint8_t, N> array_from_hex(std::string_view hex) {
  const auto bytes = from_hex(hex);
  if (bytes.size() != N) std::abort();
  std::array<std::uint8_t, N> out;
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

}  // namespace tolvaran::testing
