/*
 * Tests on request headers and peer addresses that tell local and same-origin requests from
 * others. The address parsers work on text alone, without any name lookup, and accept only
 * complete addresses. `is_local_host` combines them with the Origin test, which
 * `is_same_site_request` also builds on. The functions keep no state and answer only yes or no,
 * leaving the refusal to the caller.
 */
#include "src/serve/request_gates.h"

#include <algorithm>

#include "base/text/ascii.h"
#include "base/text/hex.h"
#include "base/text/unicode.h"

namespace tolvaran {

namespace {

std::string_view host_part(std::string_view host) {
  // Brackets are needed to tell an IPv6 address from its port: "[::1]:8080" gives "::1" and
  // "localhost:8080" gives "localhost", but a bare "::1" is cut at its first colon and gives
  // nothing.
  if (host.starts_with('[')) {
    host.remove_prefix(1);
    return host.substr(0, host.find(']'));
  }
  return host.substr(0, host.find(':'));
}

bool is_decimal_octet(std::string_view part) {
  if (part.empty() || part.size() > 3) return false;
  // "0" passes but "010" does not, since some address parsers read a leading zero as octal.
  if (part.size() > 1 && part.front() == '0') return false;
  unsigned value = 0;
  for (char c : part) {
    if (!is_ascii_digit(c)) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 255;
}

bool is_hex_group(std::string_view group) {
  return !group.empty() && group.size() <= 4 &&
         std::ranges::all_of(group, [](char c) { return hex_digit_value(c) >= 0; });
}

// Counts the 16-bit groups of one side of "::"; false when a group is malformed. A dotted
// IPv4 part is allowed only as the last group of the address and counts two.
bool count_groups(std::string_view side, bool may_end_in_ipv4, int& groups) {
  groups = 0;
  // An empty side is valid next to "::", as in "::1"; an empty text without "::" still fails
  // because it has 0 groups, not 8.
  if (side.empty()) return true;
  std::size_t from = 0;
  for (;;) {
    const std::size_t colon = side.find(':', from);
    const std::string_view group = side.substr(from, colon == std::string_view::npos ? side.npos : colon - from);
    if (colon == std::string_view::npos) {
      if (may_end_in_ipv4 && group.find('.') != std::string_view::npos) {
        if (!is_ipv4_address(group)) return false;
        groups += 2;
        return true;
      }
      // A trailing single colon, as in "1:", leaves an empty last group and is refused here.
      if (!is_hex_group(group)) return false;
      ++groups;
      return true;
    }
    if (!is_hex_group(group)) return false;
    ++groups;
    from = colon + 1;
  }
}

}  // namespace

bool is_ipv4_address(std::string_view text) {
  int parts = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t dot = text.find('.', from);
    const std::string_view part = text.substr(from, dot == std::string_view::npos ? text.npos : dot - from);
    if (!is_decimal_octet(part)) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  return parts == 4;
}

bool is_ipv6_address(std::string_view text) {
  const std::size_t gap = text.find("::");
  int before = 0, after = 0;
  if (gap == std::string_view::npos) return count_groups(text, true, before) && before == 8;
  // Starting one character on also catches ":::", where the second pair overlaps the first.
  if (text.find("::", gap + 1) != std::string_view::npos) return false;
  if (!count_groups(text.substr(0, gap), false, before)) return false;
  if (!count_groups(text.substr(gap + 2), true, after)) return false;
  return before + after <= 7;
}

bool is_json_request(const std::vector<HttpHeader>& headers) {
  const std::optional<std::string_view> type = find_header(headers, "Content-Type");
  // Comparing only the start lets parameters through, as in "application/json; charset=utf-8".
  return type && starts_with_ignoring_ascii_case(*type, "application/json");
}

bool is_local_host(const std::vector<HttpHeader>& headers) {
  const std::optional<std::string_view> host_header = find_header(headers, "Host");
  if (!host_header) return false;
  const std::string_view host = trim_white_space(*host_header);
  const std::string_view part = host_part(host);
  // Any literal address passes, with or without a port, but a host name other than localhost is
  // refused whatever it resolves to.
  if (!equals_ignoring_ascii_case(part, "localhost") && !is_ipv4_address(part) && !is_ipv6_address(part))
    return false;
  return has_own_origin(headers);
}

// The mapped form is cut after the 7 characters of "::ffff:" and the rest parsed as IPv4, so a
// text that merely begins with "127." is not enough.
bool is_loopback_peer(std::string_view peer_address) {
  // The transport writes peer addresses in canonical form.
  return (peer_address.starts_with("127.") && is_ipv4_address(peer_address)) || peer_address == "::1" ||
         (peer_address.starts_with("::ffff:127.") && is_ipv4_address(peer_address.substr(7)));
}

bool has_own_origin(const std::vector<HttpHeader>& headers) {
  const std::optional<std::string_view> origin = find_header(headers, "Origin");
  // Clients other than browsers commonly send no Origin, so its absence counts as a pass; an
  // Origin of "null" is present and fails the comparison.
  if (!origin) return true;
  const std::optional<std::string_view> host = find_header(headers, "Host");
  return host && equals_ignoring_ascii_case(*origin, "http://" + std::string(*host));
}

bool is_same_site_request(const std::vector<HttpHeader>& headers) {
  if (!has_own_origin(headers)) return false;
  const std::optional<std::string_view> fetch_site = find_header(headers, "Sec-Fetch-Site");
  // A missing header passes because not every client sends it. When present, "same-site",
  // "cross-site" and "none" are all refused.
  return !fetch_site || equals_ignoring_ascii_case(*fetch_site, "same-origin");
}

}  // namespace tolvaran
