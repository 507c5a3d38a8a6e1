#pragma once
// The tests that guard routes: the same-page test (a JSON request that names this computer
// and comes from its own page), and the stricter checks of routes that change state.
#include <string_view>
#include <vector>

#include "src/serve/http/http_message.h"

namespace tolvaran {

// The first Content-Type header begins with "application/json" in any ASCII case.
bool is_json_request(const std::vector<HttpHeader>& headers);
// The Host header names localhost or an IP address, and an Origin header, when present,
// is "http://" followed by that Host value (ASCII case ignored).
bool is_local_host(const std::vector<HttpHeader>& headers);
// IPv4 dotted quad without leading zeros; IPv6 text form (with "::" and a trailing IPv4 part).
bool is_ipv4_address(std::string_view text);
bool is_ipv6_address(std::string_view text);
// The peer's address, in canonical text form, is 127.0.0.0/8, ::1 or an IPv4-mapped loopback
// address.
bool is_loopback_peer(std::string_view peer_address);
// Neither an Origin of another site nor a Sec-Fetch-Site other than "same-origin".
bool is_same_site_request(const std::vector<HttpHeader>& headers);
// An Origin header, when present, is this page's own ("http://" + Host).
bool has_own_origin(const std::vector<HttpHeader>& headers);

}  // namespace tolvaran
