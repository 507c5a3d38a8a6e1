#pragma once
// A bare TCP client for driving the listener byte by byte: what it sends is exactly what the
// test wrote, and what it reads is exactly what the server put on the wire.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/serve/http/http_message.h"

namespace tolvaran::testing {

struct RawResponse {
  unsigned status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // in wire order
  std::string body;                                          // de-chunked when it came chunked
  bool chunked = false;

  // The value of the first header called `name` (any ASCII case).
  std::optional<std::string> header(std::string_view name) const;
};

class RawClient {
 public:
  // Connects to 127.0.0.1:port; every read gives up after `read_limit`. A `receive_buffer` other
  // than 0 sets the socket's receive buffer, so that a client that does not read takes little.
  explicit RawClient(std::uint16_t port, std::chrono::milliseconds read_limit = std::chrono::seconds(5),
                     int receive_buffer = 0);
  RawClient(RawClient&& other) noexcept : fd_(std::exchange(other.fd_, -1)), pending_(std::move(other.pending_)) {}
  RawClient(const RawClient&) = delete;
  ~RawClient();

  bool connected() const { return fd_ >= 0; }
  bool send(std::string_view bytes);
  void shutdown_send();
  // Closes with a reset instead of an orderly close.
  void reset();

  // Reads until `text` has arrived; gives everything read up to and including it.
  std::optional<std::string> read_until(std::string_view text);
  // One response; a HEAD request's response has no body whatever its headers say.
  std::optional<RawResponse> read_response(bool head_request = false);
  // True when the server closed the connection (end of stream or reset) with nothing more to
  // read; false when bytes arrived or the read limit passed first.
  bool closed_by_server();
  // One read of at most `most` bytes (up to 16 KiB), as a client that reads in bursts does; what it reads is kept
  // for read_response(). False at end of stream, on an error or when the read limit passed.
  bool read_some(std::size_t most = 16384) { return fill(most); }
  // What this client's kernel has taken for it and it has not read yet.
  std::size_t unread() const;
  // What has been read and not yet taken by read_until() or read_response().
  const std::string& received() const { return pending_; }

 private:
  // Reads at most `most` more bytes (up to 16 KiB) into pending_; false at end of stream, error
  // or time-out.
  bool fill(std::size_t most = 16384);
  std::optional<std::string> take(std::size_t count);

  int fd_ = -1;
  std::string pending_;
  bool ended_ = false;
};

// Raises this process's limit of open descriptors to at least `wanted` where the hard limit
// allows, so that crowd tests do not depend on the shell's default.
void raise_open_file_limit(std::size_t wanted);

// A response as a handler builds it.
inline HttpResponse reply(unsigned status, std::string body, std::vector<HttpHeader> headers = {}) {
  HttpResponse response;
  response.status = status;
  response.headers = std::move(headers);
  response.body = std::move(body);
  return response;
}

// One request with the given head lines (request line first) and body.
std::string request(std::string_view request_line, std::vector<std::string> header_lines = {},
                    std::string_view body = {});

}  // namespace tolvaran::testing
