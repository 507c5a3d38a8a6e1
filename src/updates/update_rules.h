#pragma once
// Rules for the texts that the settings and the publisher's manifest hand the update code:
// acceptable addresses, addresses that may be downloaded from, version numbers and their
// order, and string fields read with a fallback entry. None of them fails.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolvaran {

// The publisher's home page, shown where a manifest gives no usable address.
inline constexpr std::string_view kPublisherHomePage = "https://updates.example.org/";

// The trimmed address when it starts with http:// or https://, is at most 600 bytes and holds
// no control character, space, '"', '<' or '>'; nothing otherwise.
std::optional<std::string> is_valid_update_address(std::string_view text);

// A valid address that the client may contact: https, or plain http to a loopback host
// (127.0.0.1, localhost, [::1]); the host is read by a URL parser and user-info is refused.
bool is_allowed_download_url(std::string_view text);

// The dot-separated numbers of a version text, at least one; unreadable parts are 0.
std::vector<std::uint64_t> parse_version(std::string_view text);
bool is_newer_version(std::string_view candidate, std::string_view baseline);

// One, two or three groups of 1 to 5 ASCII digits joined by '.'.
bool is_catalogue_version(std::string_view text);
// A version that a module file can carry as its version text: three groups without leading
// zeros, not all 0 (a module numbered 0.0.0 has no version text).
bool is_module_version_text(std::string_view text);

// The key's string from `primary` (trimmed, at most `max_chars` characters) when not empty,
// else the same from `fallback` (possibly empty), else the empty text.
std::string get_json_string(const nlohmann::ordered_json* primary, const nlohmann::ordered_json& fallback,
                            const char* key, std::size_t max_chars);

// The key's value when it is a non-negative integer, else 0.
std::uint64_t get_json_count(const nlohmann::ordered_json& object, const char* key);

}  // namespace tolvaran
