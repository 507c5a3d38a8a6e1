#pragma once
// SegmentId: a segment's 16-byte UUID. File names use its 32 lower-case hexadecimal digits.
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace orvalin {

struct SegmentId {
  std::array<std::uint8_t, 16> bytes{};

  // Accepts 32 hexadecimal digits; the hyphenated form (groups of 8, 4, 4, 4 and 12 digits);
  // that form in braces; or that form after "urn:uuid:" in any letter case. Digits may be of
  // either case. The failure describes what was wrong.
  static std::expected<SegmentId, std::string> parse(std::string_view text);

  std::string uuid_string() const;  // 32 lower-case digits
  std::string short_form() const;   // the first 8 of them
  std::string debug() const;        // Seg("0123abcd")

  bool operator==(const SegmentId&) const = default;
};

}  // namespace orvalin
