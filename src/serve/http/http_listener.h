#pragma once
// The HTTP/1.1 transport of the local service: a listener that accepts connections and reads
// requests on its own network thread, and hands each request to whichever worker thread calls
// receive(). The network thread reads the whole body that the route wants (within its limit
// and ListenerTimeouts::body) before the request reaches a worker, and writes the response
// after the worker has handed it over, so a worker never waits on a client. The transport
// frames the response and keeps the connection alive when that is safe.
//
// What the transport does on its own, without a worker:
// - A malformed head (or a Transfer-Encoding other than chunked) is answered 400 with
//   {"error":"bad request"}, a head over kHeadLimit bytes or with more than kMaxHeadFields
//   fields 431 with {"error":"request head too large"}; the connection is then closed.
// - A connection that sends no complete head within ListenerTimeouts::head (an idle
//   keep-alive connection included) is closed without an answer.
// - A connection beyond ListenerOptions::max_connections is answered 503 and closed at once.
// - A response longer than ListenerOptions::max_response_bytes is replaced by a 500.
// - A body that would take the bodies held beyond ListenerOptions::max_body_bytes is answered
//   503 and the connection closed. The budget counts the pieces read of each body and all that
//   the connections reading a body hold beside them (buffer, parsed head): a connection that
//   sends a head and then no body holds its share of the budget until ListenerTimeouts::body.
// - While a body is read the connection's buffer holds at most what the head's reading took of
//   it and the lines that the parser needs whole: a chunked body's size line (with its
//   extensions) over kChunkLineLimit bytes (chunked_framing.h) is answered 400, a trailer over
//   kTrailerLimit bytes or kMaxHeadFields fields 431 with {"error":"request trailer too
//   large"}, and the connection closed.
// - A connection's next request is read only once its response is wholly in the socket, whose
//   kernel buffers are kept modest (ListenerOptions::socket_buffer_bytes): a client that sends
//   requests and never reads holds one response and those buffers, not a queue of answers.
// - Every connection counts what it holds: the bytes it has read ahead, its request head from
//   its first byte on (as it grows; once parsed, what its parsed copies hold) until the
//   response is handed over, then the whole response until the socket has taken its last
//   byte. The parser goes once the request is read, a body left unread with the response
//   (bodies have a budget of their own). When what the connections hold beyond the heads being
//   read comes to more than ListenerOptions::max_held_bytes, connections that are sending and
//   whose sockets have taken nothing for ListenerOptions::stalled_after are closed until the
//   rest fits (stalled_senders.h): first those whose clients have not been seen reading since
//   sending began, the one whose kernel took the least of its response for the time it has
//   had first, then those stalled longest. A client is seen reading when its socket takes
//   bytes again after taking nothing for stalled_after, or when the kernel shows its receive
//   window full and later open again. A sender's stall clock
//   starts at its first write, and one not seen reading is ranked only after two stall periods
//   and once what its client's kernel took has fallen below kSlowestReading over that time (a
//   client's kernel shows its client reading only once it has room for much of its first
//   window again). The kernel is asked about a sender only while the listener is over its
//   limit, at most four times a stall period, and shedding planned as often at most. One whose
//   client was seen reading is never closed while one that was not is open, and one
//   whose client takes its response is never closed for it. Heads being read count in
//   held_bytes() but not against the limit, since closing senders cannot bring them down:
//   kHeadLimit, kMaxHeadFields, ListenerTimeouts::head and max_connections bound them. Nor do
//   connections reading a body, which count against max_body_bytes instead. Requests waiting
//   for a worker count against it, yet are not closed for it.
// - Once what the connections hold has risen high, the memory they free is handed back to the
//   system in steps, and once more when they hold almost nothing again (ListenerOptions::
//   give_back, MemoryGiveBack); the bodies held count with them.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "src/serve/http/http_message.h"
#include "src/serve/http/memory_give_back.h"

namespace tolvaran {

class HttpListener;

namespace http_detail {
struct Runtime;
struct Connection;
// For tests: `fault` runs on the network thread right after a response joins those it sends,
// where an allocation can fail, and may throw as one would.
void inject_sender_fault(HttpListener& listener, std::function<void()> fault);
}  // namespace http_detail

struct ListenerTimeouts {
  std::chrono::milliseconds head{15000};   // from the first byte awaited to the end of the head
  std::chrono::milliseconds body{30000};   // one request body, from the end of its head
  std::chrono::milliseconds write{30000};  // one response (or the interim 100 Continue)
};

// How much of a request's body its route reads: at most this many bytes, or nothing (the body
// stays unread, and the connection is closed after the response).
using BodyWanted = std::function<std::optional<std::size_t>(const RequestHead&)>;

// The default of ListenerOptions::max_response_bytes.
inline constexpr std::size_t kMaxResponseBytes = 1u << 20;

struct ListenerOptions {
  ListenerTimeouts timeouts;
  BodyWanted body_wanted;  // empty: no route reads a body
  // Connections open at once; one more is answered 503 and closed without being read.
  std::size_t max_connections = 1024;
  // The largest response one connection holds for sending; a longer one is replaced by a 500.
  std::size_t max_response_bytes = kMaxResponseBytes;
  // Body bytes held at once for requests not yet taken by a worker; a request whose body would
  // go beyond is answered 503 and its connection closed.
  std::size_t max_body_bytes = 64u << 20;
  // The send and the receive buffer of each connection's socket (the kernel books twice this
  // for each). Left to the kernel, a send buffer grows to megabytes for a client that never reads.
  std::size_t socket_buffer_bytes = 32u << 10;
  // Bytes that the connections may hold at once beside the heads being read (read ahead,
  // parsed heads waiting for a worker, responses that sockets have not taken); beyond it,
  // sending connections whose clients have stopped reading are closed.
  std::size_t max_held_bytes = 64u << 20;
  // A response whose socket has taken nothing for this long counts as stalled.
  std::chrono::milliseconds stalled_after{500};
  // When the memory that the connections freed goes back to the system, and what hands it back
  // (on the network thread; empty: the allocator's free memory, give_free_memory_back).
  GiveBackLimits give_back;
  std::function<void()> give_memory_back;
};

// The largest request head accepted: request line and header fields together.
inline constexpr std::size_t kHeadLimit = 65536;
// The most header fields a request head may have; more are answered 431. Browsers and API
// clients send 10 to 30, proxies add a few; each field costs its parsed copies about 100 bytes
// beyond its text, so 64 KiB of fields as short as "a:" would take a megabyte, and 256 keep a
// parsed head within a small multiple of its size on the wire.
inline constexpr std::size_t kMaxHeadFields = 256;
// Responses with a body this long or longer go out chunked (HTTP/1.1 only).
inline constexpr std::size_t kChunkedFrom = 32768;
// The product name that every response carries in its "Server" header.
inline constexpr std::string_view kServerName = "Tolvaran";

// One received request. It is answered exactly once: by respond(), or with 500 and an empty
// body when it is dropped unanswered (for example when the handler failed).
class IncomingRequest {
 public:
  IncomingRequest(const IncomingRequest&) = delete;
  IncomingRequest& operator=(const IncomingRequest&) = delete;
  ~IncomingRequest();

  const RequestHead& head() const;

  // The body as the network thread read it (the interim "100 Continue" went out first when the
  // client asked for it), cut at `limit` bytes. A request without a body gives an empty text.
  // Never waits on the client. Errors: a read failure, a client that closed early,
  // ListenerTimeouts::body passing, a body that the route did not want (ListenerOptions::
  // body_wanted), a second call, or a call after respond().
  Result<std::string> read_body(std::size_t limit);

  // Sends the response: "Server", "Date", then the handler's headers in order, then the framing
  // (Content-Length, or chunked from kChunkedFrom bytes on HTTP/1.1; HEAD gets the
  // Content-Length of the body and no body; 204 and 304 carry neither). The handler's own
  // Server, Date, Content-Length, Transfer-Encoding and Connection headers and headers with
  // invalid names are dropped, line breaks in values become spaces, and a status outside
  // 200-999 is sent as 500: what goes on the wire stays well-formed.
  // The connection stays open when the client asked for it and the body was read whole;
  // otherwise the response says "Connection: close" and the connection is closed after it.
  // A failure while sending (the client went away) is ignored. Later calls do nothing.
  void respond(HttpResponse response);

 private:
  friend class HttpListener;
  IncomingRequest(std::shared_ptr<http_detail::Runtime> runtime, std::shared_ptr<http_detail::Connection> connection);

  std::shared_ptr<http_detail::Runtime> runtime_;
  std::shared_ptr<http_detail::Connection> connection_;  // handed back to the network thread by respond()
  RequestHead head_;
  bool body_taken_ = false;
  bool answered_ = false;
};

class HttpListener {
 public:
  // Opens a listener on host:port; `host` may be a name (each of its addresses is tried in
  // turn), an IPv4 or an IPv6 literal (with or without brackets). Port 0 picks a free port. The
  // error is a readable system text such as "Address already in use (os error 98)".
  static Result<std::shared_ptr<HttpListener>> open(std::string_view host, std::uint16_t port,
                                                    ListenerOptions options = {});

  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;
  ~HttpListener();

  // Blocks until the next complete request head arrives; nullptr once stop() was called. Any
  // number of threads may call it at once; each request goes to exactly one caller.
  std::unique_ptr<IncomingRequest> receive();

  // Stops accepting (the port is free when it returns), wakes every receive() with nullptr and
  // closes idle connections. Requests already handed out can still be answered.
  void stop();

  // The bytes the connections hold now, the heads being read and the bodies read included.
  std::size_t held_bytes() const;

  // The bound port (the one picked by the system when 0 was asked for).
  std::uint16_t port() const { return port_; }

 private:
  friend void http_detail::inject_sender_fault(HttpListener& listener, std::function<void()> fault);
  HttpListener(std::shared_ptr<http_detail::Runtime> runtime, std::uint16_t port)
      : runtime_(std::move(runtime)), port_(port) {}

  std::shared_ptr<http_detail::Runtime> runtime_;
  std::uint16_t port_;
};

}  // namespace tolvaran
