/*
 * A blocking TCP client for the loopback address that sends raw bytes and parses HTTP/1.1
 * responses. Received bytes enter through fill(), which appends them to pending_; take() and
 * read_until() cut from its front, so bytes beyond one response stay for the next. Failed reads
 * come back as nullopt or false, and ended_ tells a closed connection from a read that merely
 * timed out.
 */
#include "tests/serve/http/raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/text/ascii.h"

namespace tolvaran::testing {

std::optional<std::string> RawResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equals_ignoring_ascii_case(key, name)) return value;
  return std::nullopt;
}

RawClient::RawClient(std::uint16_t port, std::chrono::milliseconds read_limit, int receive_buffer) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  // Set before connect, because TCP agrees on window scaling during the handshake.
  if (receive_buffer != 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  timeval limit{};
  // 1500 ms becomes 1 s and 500000 us. A limit of zero means recv waits without end.
  limit.tv_sec = static_cast<time_t>(read_limit.count() / 1000);
  limit.tv_usec = static_cast<suseconds_t>(read_limit.count() % 1000 * 1000);
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawClient::~RawClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawClient::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the process. A send may take only part of the bytes, hence the loop.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void RawClient::shutdown_send() { ::shutdown(fd_, SHUT_WR); }

void RawClient::reset() {
  // Lingering for zero seconds makes close send a reset instead of an orderly end.
  linger abort_on_close{.l_onoff = 1, .l_linger = 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
  ::close(fd_);
  // Keeps the destructor from closing a descriptor number that may since have been reused.
  fd_ = -1;
}

// Counts what waits in the kernel, not what fill() has already moved to pending_.
std::size_t RawClient::unread() const {
  int bytes = 0;
  if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &bytes) != 0 || bytes < 0) return 0;
  return static_cast<std::size_t>(bytes);
}

// Does one successful recv at most. `most` must be above zero, as a recv of zero bytes returns 0
// and would be taken for the end.
bool RawClient::fill(std::size_t most) {
  if (ended_) return false;
  char chunk[16384];
  for (;;) {
    const ssize_t got = ::recv(fd_, chunk, std::min(most, sizeof chunk), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0 || errno == ECONNRESET) ended_ = true;
      return false;
    }
    pending_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
}

std::optional<std::string> RawClient::take(std::size_t count) {
  while (pending_.size() < count)
    if (!fill()) return std::nullopt;
  std::string taken = pending_.substr(0, count);
  pending_.erase(0, count);
  return taken;
}

std::optional<std::string> RawClient::read_until(std::string_view text) {
  std::size_t found;
  // Searches from the front after each read, so text split across two reads is still found.
  while ((found = pending_.find(text)) == std::string::npos)
    if (!fill()) return std::nullopt;
  return take(found + text.size());
}

std::optional<RawResponse> RawClient::read_response(bool head_request) {
  const auto head = read_until("\r\n\r\n");
  if (!head || !head->starts_with("HTTP/1.1 ")) return std::nullopt;
  RawResponse response;
  response.status = static_cast<unsigned>(std::strtoul(head->c_str() + 9, nullptr, 10));
  std::size_t line_start = head->find("\r\n") + 2;
  // The head ends with an empty line of two bytes, where the loop stops. For "HTTP/1.1 200 OK",
  // "A: b" and the empty line, 25 bytes in all, line_start goes from 17 to 23 and 23 + 2 ends it.
  while (line_start + 2 < head->size()) {
    const std::size_t line_end = head->find("\r\n", line_start);
    const std::string line = head->substr(line_start, line_end - line_start);
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) return std::nullopt;
    response.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    line_start = line_end + 2;
  }
  // These carry no body even when Content-Length is given, so waiting for one would stall.
  if (head_request || response.status == 204 || response.status == 304) return response;
  if (response.header("Transfer-Encoding") == "chunked") {
    response.chunked = true;
    for (;;) {
      const auto size_line = read_until("\r\n");
      if (!size_line) return std::nullopt;
      const std::size_t size = std::strtoul(size_line->c_str(), nullptr, 16);
      // The size is hexadecimal: "1a" means 26 bytes, and 28 are taken to include the line end.
      // The zero chunk takes just its closing line end.
      const auto data = take(size + 2);
      if (!data || !data->ends_with("\r\n")) return std::nullopt;
      if (size == 0) return response;
      response.body += data->substr(0, size);
    }
  }
  if (const auto length = response.header("Content-Length")) {
    const auto body = take(std::strtoul(length->c_str(), nullptr, 10));
    if (!body) return std::nullopt;
    response.body = *body;
    return response;
  }
  while (fill()) {
  }
  response.body = std::exchange(pending_, {});
  return response;
}

bool RawClient::closed_by_server() {
  // Unread or newly arriving bytes count as not closed, and so does a timeout, which leaves ended_
  // unset.
  if (!pending_.empty() || fill()) return false;
  return ended_;
}

void raise_open_file_limit(std::size_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted) return;
  // Raises the soft limit only, up to the hard one, which an unprivileged process cannot lift.
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min<rlim_t>(wanted, limit.rlim_max);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

// Header lines are passed without line ends, and no Content-Length is added for the body.
std::string request(std::string_view request_line, std::vector<std::string> header_lines, std::string_view body) {
  std::string text(request_line);
  text += "\r\n";
  for (const std::string& line : header_lines) text += line + "\r\n";
  text += "\r\n";
  text += body;
  return text;
}

}  // namespace tolvaran::testing
