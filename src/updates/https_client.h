#pragma once
// The client that fetches manifests and downloads from the publisher: one GET with redirects
// followed by hand, so that every hop passes the address rule, with connect, overall and
// silence time-outs and the program's user agent. Nothing outside this file's .cc sees the
// HTTP library.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolvaran {

// An address as the URL parser reads it; nothing for a text that does not parse.
struct ParsedAddress {
  std::string scheme;  // lower case
  std::string host;    // lower case; an IPv6 host keeps its brackets
  bool has_user_info = false;
};
std::optional<ParsedAddress> parse_remote_address(std::string_view address);

// Whether the client may contact the address: https to any host, plain http only to
// 127.0.0.1, localhost or [::1], and never with a user name or password in it.
bool is_contactable_address(std::string_view address);

struct HttpsTimeouts {
  std::chrono::milliseconds connect{10'000};
  std::chrono::milliseconds overall{0};  // the whole exchange, redirects included; 0 = none
  std::chrono::milliseconds silence{0};  // longest wait between two pieces of data; 0 = none
};

// How many redirect answers are followed; one more ends the request as "no response".
inline constexpr int kFollowedRedirects = 2;

struct HttpsHead {
  long status = 0;
  std::optional<std::string> content_length;  // the raw header value, when sent
};

// Receives the final answer; either call may stop the transfer by answering false.
class HttpsReceiver {
 public:
  virtual ~HttpsReceiver() = default;
  virtual bool on_head(const HttpsHead& head) = 0;
  virtual bool on_body(std::span<const std::uint8_t> piece) = 0;
};

enum class HttpsOutcome {
  kComplete,    // the final answer arrived whole
  kNoResponse,  // no final answer: connection, name, TLS, time-out, a refused or third redirect
  kReadFailed,  // the final answer's head arrived, then reading its body failed
  kEndedEarly,  // the connection closed before the body reached its announced length
  kStopped,     // the receiver stopped the transfer
};

// One GET of `address` that reports the final answer's head and body to `receiver`. The
// address and every redirect target must pass is_contactable_address, and a redirect never
// goes from https to http.
HttpsOutcome https_get(std::string_view address, const HttpsTimeouts& timeouts, HttpsReceiver& receiver);

}  // namespace tolvaran
