/*
 * Parses the accepted spellings of a segment id and writes it back as hexadecimal. The length of
 * the text alone selects the form, and each form is reduced to 32 digits plus the place each digit
 * had in the original text. from_digits then checks and decodes them, so a bad digit is reported
 * where the caller wrote it, whatever the form.
 */
#include "engine/schema/segment_id.h"

#include <fmt/format.h>

#include "base/text/ascii.h"
#include "base/text/hex.h"
#include "base/text/unicode.h"
#include "engine/storage/debug_text.h"

namespace orvalin {
namespace {

using Failure = std::unexpected<std::string>;

// `at` is a byte offset from 0, and the message counts from 1. The decoded length keeps a
// multi-byte character whole in the message.
Failure invalid_character(std::string_view text, std::size_t at) {
  const auto decoded = tolvaran::decode_utf8(text, at);
  return Failure(fmt::format("invalid character `{}` at position {}", text.substr(at, decoded.length), at + 1));
}

// 32 digits from `digits` (hyphens already removed), whose characters stand at `positions`.
std::expected<SegmentId, std::string> from_digits(std::string_view text, std::string_view digits,
                                                  const std::array<std::size_t, 32>& positions) {
  SegmentId id;
  for (std::size_t i = 0; i < 32; ++i) {
    // In the hyphenated form the ninth digit stands at offset 9, after the hyphen, and is reported
    // as position 10.
    if (tolvaran::hex_digit_value(digits[i]) < 0) return invalid_character(text, positions[i]);
  }
  tolvaran::decode_hex(digits, id.bytes);
  return id;
}

// The hyphenated form starting at `offset` of `text`, `length` characters long.
std::expected<SegmentId, std::string> parse_hyphenated(std::string_view text, std::size_t offset, std::size_t length) {
  static constexpr std::size_t kGroupLengths[] = {8, 4, 4, 4, 12};
  const std::string_view body = text.substr(offset, length);
  std::size_t groups = 1;
  for (char c : body) groups += c == '-';
  // With exactly five groups, `group` stays within kGroupLengths in the loop below.
  if (groups != 5) return Failure(fmt::format("invalid group count: expected 5, found {}", groups));

  std::string digits;
  std::array<std::size_t, 32> positions{};
  std::size_t group = 0, group_start = 0;
  // Runs one step past the last character, so the end of the text closes the last group as a
  // hyphen would.
  for (std::size_t i = 0; i <= body.size(); ++i) {
    if (i < body.size() && body[i] != '-') continue;
    const std::size_t found = i - group_start;
    // Checked before the digits are copied: the lengths add up to 32, so `positions` cannot
    // overflow.
    if (found != kGroupLengths[group]) {
      return Failure(fmt::format("invalid length of group {}: expected {}, found {}", group + 1, kGroupLengths[group], found));
    }
    for (std::size_t j = group_start; j < i; ++j) {
      positions[digits.size()] = offset + j;
      digits.push_back(body[j]);
    }
    ++group;
    group_start = i + 1;
  }
  return from_digits(text, digits, positions);
}

}  // namespace

std::expected<SegmentId, std::string> SegmentId::parse(std::string_view text) {
  // The size counts bytes, so a multi-byte character can lead to any of these branches.
  switch (text.size()) {
    case 32: {
      std::array<std::size_t, 32> positions{};
      for (std::size_t i = 0; i < 32; ++i) positions[i] = i;
      return from_digits(text, text, positions);
    }
    case 36:
      return parse_hyphenated(text, 0, 36);
    case 38:
      if (text.front() != '{') return invalid_character(text, 0);
      if (text.back() != '}') return invalid_character(text, 37);
      return parse_hyphenated(text, 1, 36);
    case 45: {
      constexpr std::string_view kPrefix = "urn:uuid:";
      for (std::size_t i = 0; i < kPrefix.size(); ++i) {
        if (tolvaran::ascii_lower(text[i]) != kPrefix[i]) return invalid_character(text, i);
      }
      // The prefix takes 9 of the 45 bytes and leaves 36 for the hyphenated form.
      return parse_hyphenated(text, kPrefix.size(), 36);
    }
    default:
      return Failure(fmt::format("invalid length: expected 32, 36, 38 or 45 characters, found {}", text.size()));
  }
}

std::string SegmentId::uuid_string() const { return tolvaran::encode_hex_lower(bytes); }

// Eight digits cover the first four bytes, so different ids can share a short form.
std::string SegmentId::short_form() const { return uuid_string().substr(0, 8); }

std::string SegmentId::debug() const { return fmt::format("Seg({})", debug_quoted(short_form())); }

}  // namespace orvalin
