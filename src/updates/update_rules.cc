/*
 * Reads untrusted texts and numbers from settings and manifests and reduces them to values the
 * update code can use. Bad input gives an empty optional, an empty text, false or 0, so callers
 * need no error path. Version comparison rests on a lenient parser, while the catalogue and module
 * tests are strict about the written form. The functions share no state and can be called in any
 * order.
 */
#include "src/updates/update_rules.h"

#include <algorithm>
#include <limits>

#include "base/text/ascii.h"
#include "base/text/unicode.h"
#include "src/modules/json_members.h"
#include "src/shell/console_style.h"
#include "src/shell/program_copies.h"
#include "src/updates/https_client.h"

namespace tolvaran {

namespace {

// Counted in bytes, so characters outside ASCII use up more than one.
constexpr std::size_t kMaxAddressBytes = 600;

// The ranges cover the ASCII control characters, DEL and the control characters U+0080 to U+009F.
bool is_refused_address_char(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == U' ' || c == U'"' || c == U'<' || c == U'>';
}

// Reads digits up to the first other character: "12b" gives 12, "b2" gives 0.
std::uint64_t leading_number(std::string_view piece) {
  std::uint64_t value = 0;
  for (const char c : piece) {
    if (!is_ascii_digit(c)) break;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so the value cannot wrap. 18446744073709551615 is still accepted;
    // the same number ending in 6 gives 0.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

// Returns at least one piece and keeps empty ones: "1..2" gives "1", "" and "2". The pieces are
// views into the caller's text.
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t dot = text.find('.');
    pieces.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return pieces;
    text.remove_prefix(dot + 1);
  }
}

// A missing member gives an empty text. Trimming comes before cutting, so leading blanks do not
// use up the character limit.
std::string read_string(const nlohmann::ordered_json& object, const char* key, std::size_t max_chars) {
  const std::string* text = string_member(object, key);
  if (!text) return {};
  return std::string(first_chars(trim_white_space(*text), max_chars));
}

}  // namespace

std::optional<std::string> is_valid_update_address(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (!starts_with_ignoring_ascii_case(trimmed, "https://") && !starts_with_ignoring_ascii_case(trimmed, "http://"))
    return std::nullopt;
  if (trimmed.size() > kMaxAddressBytes) return std::nullopt;
  for (std::size_t pos = 0; pos < trimmed.size();) {
    // Whole characters are decoded because a control character such as U+0085 takes two bytes in
    // UTF-8 and would be missed byte by byte.
    const DecodedChar decoded = decode_utf8(trimmed, pos);
    if (is_refused_address_char(decoded.code_point)) return std::nullopt;
    pos += decoded.length;
  }
  return std::string(trimmed);
}

bool is_allowed_download_url(std::string_view text) {
  const std::optional<std::string> address = is_valid_update_address(text);
  return address && is_contactable_address(*address);
}

// "v1.4.2-beta+7" gives 1, 4, 2: leading v's are dropped and everything from the first space, plus
// or minus sign is cut off.
std::vector<std::uint64_t> parse_version(std::string_view text) {
  std::string_view rest = trim_white_space(text);
  while (!rest.empty() && (rest.front() == 'v' || rest.front() == 'V')) rest.remove_prefix(1);
  rest = rest.substr(0, rest.find_first_of(" +-"));
  std::vector<std::uint64_t> numbers;
  for (const std::string_view piece : split_on_dots(rest)) numbers.push_back(leading_number(piece));
  return numbers;
}

// Compares number by number, with 0 for missing ones: "1.10" is newer than "1.9", "1.2" equals
// "1.2.0", and so does "1.2.0-beta", as suffixes are ignored.
bool is_newer_version(std::string_view candidate, std::string_view baseline) {
  const std::vector<std::uint64_t> a = parse_version(candidate);
  const std::vector<std::uint64_t> b = parse_version(baseline);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::uint64_t x = i < a.size() ? a[i] : 0;
    const std::uint64_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

// The split yields at least one group, so an empty text fails on its empty group, not on the
// count.
bool is_catalogue_version(std::string_view text) {
  const std::vector<std::string_view> groups = split_on_dots(text);
  if (groups.size() > 3) return false;
  return std::all_of(groups.begin(), groups.end(), [](std::string_view group) {
    return !group.empty() && group.size() <= 5 && std::all_of(group.begin(), group.end(), is_ascii_digit);
  });
}

bool is_module_version_text(std::string_view text) {
  if (!is_plain_version(text)) return false;
  const std::vector<std::string_view> groups = split_on_dots(text);
  // A lone "0" is a valid group but "02" is not, so one version cannot be written in two ways.
  const bool canonical = std::all_of(groups.begin(), groups.end(),
                                     [](std::string_view group) { return group == "0" || group.front() != '0'; });
  return canonical && text != "0.0.0";
}

std::string get_json_string(const nlohmann::ordered_json* primary, const nlohmann::ordered_json& fallback,
                            const char* key, std::size_t max_chars) {
  // A blank string in the first entry counts as absent and lets the fallback through.
  if (primary) {
    std::string text = read_string(*primary, key, max_chars);
    if (!text.empty()) return text;
  }
  return read_string(fallback, key, max_chars);
}

std::uint64_t get_json_count(const nlohmann::ordered_json& object, const char* key) {
  const nlohmann::ordered_json* member = object_member(object, key);
  if (!member) return 0;
  if (member->is_number_unsigned()) return member->get<std::uint64_t>();
  // The library can hold a non-negative number as a signed integer, for example one assigned from
  // a C++ int. Negative numbers and fractions end up as 0.
  if (member->is_number_integer() && member->get<std::int64_t>() >= 0) return member->get<std::uint64_t>();
  return 0;
}

}  // namespace tolvaran
