#pragma once
// The parts of an HTTP exchange that handlers see: the head of a request as it arrived and a
// response built completely in memory. The transport fills the one and sends the other.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {

struct HttpHeader {
  std::string name;
  std::string value;  // trimmed of surrounding white space
};

struct RequestHead {
  std::string method;                         // as sent: "GET", "POST", "HEAD", ...
  std::string target;                         // the URL as sent, query string included
  std::vector<HttpHeader> headers;            // in arrival order
  std::optional<std::uint64_t> content_length;  // only when the client sent Content-Length
  unsigned version = 11;                      // 10 for HTTP/1.0, 11 for HTTP/1.1
  std::string peer_address;                   // the client's IP address as text
};

struct HttpResponse {
  unsigned status = 200;
  std::vector<HttpHeader> headers;  // the handler's own; the transport adds Server and Date
  std::string body;
};

// The memory that a head holds: its strings and its list of fields.
std::size_t memory_held(const RequestHead& head);

// The value of the first header called `name` in any ASCII case, or none.
std::optional<std::string_view> find_header(const std::vector<HttpHeader>& headers, std::string_view name);

// The path of a request target: everything before the first '?'.
std::string_view target_path(std::string_view target);

}  // namespace tolvaran
