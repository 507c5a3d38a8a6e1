#include "src/serve/http/http_listener.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/read_size.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/platform/console_lines.h"
#include "base/platform/descriptors.h"
#include "base/platform/free_memory.h"
#include "base/platform/socket_delivery.h"
#include "base/sync/spin_pause.h"
#include "base/text/ascii.h"
#include "base/text/printable_text.h"
#include "src/serve/http/chunked_framing.h"
#include "src/serve/http/memory_give_back.h"
#include "src/serve/http/stalled_senders.h"

namespace tolvaran {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// Body bytes are read in pieces of this size, so that a small body never reserves the limit.
constexpr std::size_t kBodyPiece = 65536;
// What one read of a body takes into the connection's buffer at most, on its way to the piece
// (which counts it again): small, so that the copy costs the body budget little.
constexpr std::size_t kBodyRead = 16384;
constexpr std::size_t kBodyReadAtLeast = 512;
// What the connection's buffer may hold while a body is read: what the head's reading left of
// the body, and then the chunk-size lines and the trailer that the parser needs whole (bounded
// by kChunkLineLimit and kTrailerLimit) beside one read.
constexpr std::size_t kBodyBufferLimit = 65536 + kBodyPiece;
// Where the kernel reports no delivery counts: what a socket must take of a response that the
// network thread sends before its client counts as one that reads (less is room the kernel's
// buffers had left after the first write).
constexpr std::size_t kTakenBytes = 8192;
// How often, in parts of ListenerOptions::stalled_after, the network thread looks at what the
// senders' sockets delivered.
constexpr int kLooksPerStall = 4;
constexpr std::chrono::milliseconds kLookAtLeastEvery{5};
// A request head is read in pieces of at most this size, the buffer growing as it fills.
constexpr std::size_t kHeadPiece = 65536;
// Chunk size of chunked response bodies.
constexpr std::size_t kChunkSize = 16384;
// After "Connection: close" the connection reads and discards what the client still sends,
// for at most this long and this many bytes, so that closing does not reset the connection
// (and destroy the response) while the client's unread body is still arriving.
constexpr std::chrono::milliseconds kLingerTime{2000};
constexpr std::size_t kLingerBytes = 16u << 20;
// What a field of a parsed head costs the parser beyond its text: its record in the lists of
// fields (two list links, three tree links, offsets and the field's code).
constexpr std::size_t kParsedFieldBytes = 64;
// A failed accept (for example out of descriptors) is tried again after this pause.
constexpr std::chrono::milliseconds kAcceptRetry{50};

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

std::string error_text(const error_code& ec) {
  if (ec.category() == boost::system::system_category())
    return fmt::format("{} (os error {})", ec.message(), ec.value());
  return ec.message();
}

std::string http_date(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  static constexpr std::array<std::string_view, 7> kWeekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto second = floor<seconds>(now);
  const auto day = floor<days>(second);
  const year_month_day date{day};
  const hh_mm_ss time{second - day};
  return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} GMT", kWeekdays[weekday{day}.c_encoding()],
                     static_cast<unsigned>(date.day()), kMonths[static_cast<unsigned>(date.month()) - 1],
                     static_cast<int>(date.year()), time.hours().count(), time.minutes().count(),
                     time.seconds().count());
}

bool is_token_char(char c) {
  return is_ascii_letter_or_digit(c) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_valid_header_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), is_token_char);
}

// Headers that the transport writes itself; a handler's copy would contradict the framing.
bool is_transport_header(std::string_view name) {
  for (std::string_view own : {"Server", "Date", "Content-Length", "Transfer-Encoding", "Connection"})
    if (equals_ignoring_ascii_case(name, own)) return true;
  return false;
}

std::string trimmed(std::string_view value) {
  const auto first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(value.substr(first, value.find_last_not_of(" \t") - first + 1));
}

struct Framing {
  bool head_request = false;  // send the headers alone
  bool http10 = false;        // the client cannot take chunked bodies
  bool keep_alive = false;
};

// The whole response as it goes on the wire.
std::string serialize_response(const HttpResponse& response, const Framing& framing) {
  // Only final statuses can answer a request; anything else is a handler's mistake.
  const unsigned status = response.status >= 200 && response.status <= 999 ? response.status : 500;
  std::string_view reason = bhttp::obsolete_reason(bhttp::int_to_status(status));
  if (reason == "<unknown-status>") reason = "";
  const bool status_has_body = status != 204 && status != 304;
  const std::string_view body = status_has_body ? std::string_view(response.body) : std::string_view();
  const bool chunked = status_has_body && !framing.http10 && !framing.head_request && body.size() >= kChunkedFrom;

  std::string wire;
  wire.reserve(256 + body.size() + (chunked ? (body.size() / kChunkSize + 1) * 12 : 0));
  wire += fmt::format("HTTP/1.1 {} {}\r\nServer: {}\r\nDate: {}\r\n", status, reason, kServerName,
                      http_date(std::chrono::system_clock::now()));
  for (const HttpHeader& header : response.headers) {
    if (!is_valid_header_name(header.name) || is_transport_header(header.name)) continue;
    wire += header.name;
    wire += ": ";
    for (char c : header.value) wire += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;  // no header injection
    wire += "\r\n";
  }
  if (chunked)
    wire += "Transfer-Encoding: chunked\r\n";
  else if (status_has_body)
    wire += fmt::format("Content-Length: {}\r\n", body.size());
  if (!framing.keep_alive)
    wire += "Connection: close\r\n";
  else if (framing.http10)
    wire += "Connection: keep-alive\r\n";
  wire += "\r\n";
  if (framing.head_request) return wire;
  if (!chunked) {
    wire += body;
    return wire;
  }
  for (std::size_t offset = 0; offset < body.size(); offset += kChunkSize) {
    const std::string_view piece = body.substr(offset, kChunkSize);
    wire += fmt::format("{:x}\r\n", piece.size());
    wire += piece;
    wire += "\r\n";
  }
  wire += "0\r\n\r\n";
  return wire;
}

std::string refusal(unsigned status, std::string_view json_body) {
  HttpResponse response{
      .status = status, .headers = {{"Content-Type", "application/json"}}, .body = std::string(json_body)};
  return serialize_response(response, Framing{});
}

bool is_malformed_head(const error_code& ec) {
  if (ec.category() != bhttp::make_error_code(bhttp::error::bad_target).category()) return false;
  return ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message && ec != bhttp::error::short_read;
}

bool is_early_close(const error_code& ec) {
  return ec == bhttp::error::partial_message || ec == bhttp::error::end_of_stream || ec == asio::error::eof ||
         ec == asio::error::connection_reset || ec == asio::error::broken_pipe;
}

}  // namespace

namespace http_detail {

// Connections whose heads are complete, waiting for a worker. Blocking on the worker side.
class RequestQueue {
 public:
  bool push(std::shared_ptr<Connection> connection) {
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return false;
      items_.push_back(std::move(connection));
      queued_.fetch_add(1, std::memory_order_release);
    }
    ready_.notify_one();
    return true;
  }

  std::shared_ptr<Connection> pop() {
    // A worker that has just answered looks for the next request a little while before it
    // sleeps: under load one comes soon, and a thread put to sleep takes far longer to wake.
    const auto until = std::chrono::steady_clock::now() + kLookBeforeSleeping;
    while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) spin_pause();
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return stopped_ || !items_.empty(); });
    if (stopped_) return nullptr;
    auto connection = std::move(items_.front());
    items_.pop_front();
    queued_.fetch_sub(1, std::memory_order_relaxed);
    return connection;
  }

  // Wakes every waiting pop() and gives back what nobody received.
  std::deque<std::shared_ptr<Connection>> stop() {
    std::deque<std::shared_ptr<Connection>> left;
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      left.swap(items_);
    }
    ready_.notify_all();
    return left;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::shared_ptr<Connection>> items_;
  static constexpr std::chrono::microseconds kLookBeforeSleeping{200};

  std::atomic<std::size_t> queued_{0};  // items_.size(), read without the lock
  bool stopped_ = false;
};

// The network thread and everything it drives. Shared by the listener and by every request
// handed out, so a request can still be answered after the listener object is gone.
struct Runtime {
  explicit Runtime(ListenerOptions options) : options(std::move(options)), give_back(this->options.give_back) {}
  ~Runtime();

  bool bind(const tcp::endpoint& endpoint, error_code& ec);
  void start();
  void stop();
  void accept();
  void turn_away(tcp::socket& socket);
  // Over ListenerOptions::max_held_bytes: closes the connections whose clients have stopped
  // taking their responses, the one stalled longest first, until the rest fits, and looks
  // again when the next one will have stalled long enough. Network thread only.
  void shed();
  // Plans shedding again at `when`, unless it is set to plan before. Network thread only.
  void shed_at(std::chrono::steady_clock::time_point when);
  // While any connection is sending, plans shedding a few times for every stalled_after: over
  // the limit, that looks at what each sender's socket delivered, so that a client that reads is
  // seen to read whether or not the network thread writes to it. Network thread only.
  void watch_senders();

  // How often the kernel is asked about one sender, and shedding planned, at most.
  std::chrono::steady_clock::duration look_interval() const {
    return std::max<std::chrono::steady_clock::duration>(options.stalled_after / kLooksPerStall, kLookAtLeastEvery);
  }

  // Runs `start` on the network thread and waits for the completion it reports.
  template <class Start>
  error_code run_io(Start&& start) {
    std::promise<error_code> promise;
    auto result = promise.get_future();
    asio::post(io, [&] {
      try {
        start([&promise](error_code ec) { promise.set_value(ec); });
      } catch (...) {  // an operation that could not even start completes at once
        promise.set_value(asio::error::no_memory);
      }
    });
    return result.get();
  }

  // Requests hand the network thread a response to send.
  void response_arrived();
  // The connections gave up `bytes` of what they held and hold `held`.
  void freed(std::size_t bytes, std::size_t held);
  // Hands the memory that the allocator keeps free back to the system, at once or when
  // give_back allows. Network thread only.
  void give_memory_back();
  // What closing stalled senders can bring back within ListenerOptions::max_held_bytes: all
  // that the connections hold but the heads being read, which only their own bounds (the head
  // limit, the head time-out and max_connections) hold down, and what connections reading a
  // body hold, which the body budget and time-out bound. Counted with them, clients that leave
  // heads unfinished or bodies unsent would keep the listener over its limit whatever it
  // closed, and every client that pauses in its reading would be cut.
  std::size_t sheddable_bytes() const {
    const std::size_t held = held_bytes, unsheddable = unfinished_head_bytes + body_reader_bytes;
    return held > unsheddable ? held - unsheddable : 0;
  }
  // Whether closing stalled senders is called for: only then is the kernel asked about them.
  bool over_limit() const { return sheddable_bytes() > options.max_held_bytes; }
  // Of ListenerOptions::max_body_bytes: the body pieces held, and all that the connections
  // reading a body hold beside them (their buffers, their parsed heads).
  std::size_t body_budget_used() const { return body_bytes + body_reader_bytes; }
  // The bodies held joined by `more`: what the give-back follows is all of it.
  void body_rose(std::size_t more) {
    give_back.rose_to(held_bytes + (body_bytes.fetch_add(more) + more));
  }

  const ListenerOptions options;
  // Whether the kernel reports what sockets delivered (socket_delivery), as asked of the
  // listening socket once; where it does not, the network thread's own writes stand for what
  // a client took.
  bool kernel_counts = false;
  // Declared before io, so that connections that its handlers still own when it goes find them.
  std::atomic<bool> stopped{false};
  std::atomic<std::size_t> open_connections{0};
  std::atomic<std::size_t> body_bytes{0};  // held for bodies read and not yet taken by a worker
  std::atomic<std::size_t> held_bytes{0};  // what the connections hold (Connection::held)
  std::atomic<std::size_t> unfinished_head_bytes{0};  // of held_bytes, held by heads being read
  std::atomic<std::size_t> body_reader_bytes{0};  // of held_bytes, held by connections reading a body
  // Responses on their way, from the hand-over of their requests to the workers until they join
  // the senders (or are written at once), which shedding weighs as senders that have taken
  // nothing; see ArrivingResponse.
  std::atomic<std::size_t> responses_arriving{0};
  MemoryGiveBack give_back;  // when freed memory goes back to the system
  // Destroyed last: the handlers it still holds own connections whose sockets need it.
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  tcp::acceptor acceptor{io};
  asio::steady_timer accept_retry{io};
  RequestQueue queue;
  std::unordered_set<Connection*> waiting_on_client;  // reading a head or a body; network thread only
  std::unordered_set<Connection*> sending;  // writing a response; network thread only
  asio::steady_timer shed_again{io};
  // When shed_again is set to plan, and when shedding may plan again: heads read while over the
  // limit call shed() far more often than the senders change. Network thread only.
  std::optional<std::chrono::steady_clock::time_point> shed_again_at;
  std::chrono::steady_clock::time_point next_plan{};
  asio::steady_timer look_again{io};
  bool watching = false;  // look_again is set; network thread only
  std::function<void()> sender_fault;  // see inject_sender_fault; network thread only
  asio::steady_timer give_back_later{io};
  bool give_back_waiting = false;  // give_back_later is set; network thread only
  std::thread thread;
};

// One response in Runtime::responses_arriving, from the moment its request is handed to the
// workers until it joins the senders, or is written at once, or is given up on any path (a throw
// included). A crowd that keeps coming has many requests queued or being answered, whose
// responses will be senders that have taken nothing; while any is on its way, shedding spares
// senders that took bytes, so a count left high would spare them for good. When the last one
// arrives, shedding plans again.
class ArrivingResponse {
 public:
  explicit ArrivingResponse(Runtime& runtime) : runtime_(&runtime) { ++runtime.responses_arriving; }
  ArrivingResponse(ArrivingResponse&& other) noexcept : runtime_(std::exchange(other.runtime_, nullptr)) {}
  ArrivingResponse(const ArrivingResponse&) = delete;
  ArrivingResponse& operator=(const ArrivingResponse&) = delete;
  ArrivingResponse& operator=(ArrivingResponse&&) = delete;
  ~ArrivingResponse() { arrived(); }

  // Lowers the count, once.
  void arrived() noexcept {
    if (Runtime* runtime = std::exchange(runtime_, nullptr)) runtime->response_arrived();
  }

 private:
  Runtime* runtime_;
};

struct Connection : std::enable_shared_from_this<Connection> {
  Connection(Runtime& runtime, tcp::socket socket, std::string peer)
      : runtime(runtime), stream(std::move(socket)), peer_address(std::move(peer)) {
    ++runtime.open_connections;
  }
  ~Connection() {
    release_body();
    count_held(0);
    --runtime.open_connections;
  }

  // What a connection holds is, beside its share of Runtime::held_bytes, one of these.
  enum class Holding { other, head, body };

  // The counter of Runtime that a phase's bytes count in besides held_bytes, if any.
  std::atomic<std::size_t>* phase_counter(Holding phase) const {
    switch (phase) {
      case Holding::head:
        return &runtime.unfinished_head_bytes;
      case Holding::body:
        return &runtime.body_reader_bytes;
      case Holding::other:
        break;
    }
    return nullptr;
  }

  // Sets what this connection holds, in Runtime::held_bytes; by whichever thread has it.
  void count_held(std::size_t bytes) {
    std::atomic<std::size_t>* counter = phase_counter(holding);
    if (bytes >= held) {
      const std::size_t more = bytes - held;
      if (counter) *counter += more;
      runtime.give_back.rose_to(runtime.held_bytes.fetch_add(more) + more + runtime.body_bytes);
    } else {
      const std::size_t less = held - bytes;
      if (counter) *counter -= less;
      const std::size_t left = runtime.held_bytes.fetch_sub(less) - less;
      runtime.freed(less, left + runtime.body_bytes);
    }
    held = bytes;
  }

  // What this connection's bytes count as from now on: a head being read
  // (Runtime::unfinished_head_bytes), a body being read (Runtime::body_reader_bytes) or neither.
  void count_as(Holding phase) {
    if (phase == holding) return;
    if (std::atomic<std::size_t>* counter = phase_counter(holding)) *counter -= held;
    if (std::atomic<std::size_t>* counter = phase_counter(phase)) *counter += held;
    holding = phase;
  }

  // Gives the body's bytes back to the listener's budget (and frees them, unless taken).
  void release_body() {
    if (const std::size_t reserved = std::exchange(body_reserved, 0)) {
      const std::size_t left = runtime.body_bytes.fetch_sub(reserved) - reserved;
      runtime.freed(reserved, runtime.held_bytes + left);
    }
    body = std::string();
  }

  // All of these run on the network thread.
  void read_head();
  void parse_head();
  bool too_many_head_fields();
  void count_head_being_read();
  void on_head(const error_code& ec, std::size_t head_size);
  void start_body(std::size_t limit);
  void read_body_piece(std::size_t limit);
  void parse_body(std::size_t limit, std::size_t old_size, std::size_t room);
  void end_body_piece(std::size_t old_size, std::size_t room);
  void body_failed(const error_code& ec);
  void count_body_reader();
  void hand_over();
  void refuse(std::string wire);
  void close_gracefully();
  void drain();
  void close_now() { stream.close(); }
  void start_sending(std::chrono::steady_clock::time_point now);
  void look_at_delivery(std::chrono::steady_clock::time_point now);
  // The socket took more of the response being sent, `written` bytes of it so far in this
  // write; `read`: after it had taken nothing for a stall period. Network thread only.
  void socket_took(std::size_t written, bool read, std::chrono::steady_clock::time_point now);
  // Of the response being sent, what the client's kernel took, as far as the kernel counts it.
  std::size_t first_window() const {
    if (!looked || acknowledged <= response_begins) return 0;
    return static_cast<std::size_t>(acknowledged - response_begins);
  }

  Runtime& runtime;  // outlives every handler, hence every connection
  beast::tcp_stream stream;
  beast::flat_buffer buffer;
  std::optional<bhttp::request_parser<bhttp::buffer_body>> parser;
  std::string peer_address;
  RequestHead head;  // moved to the IncomingRequest
  // From the hand-over to the workers until the response goes to the network thread.
  std::optional<ArrivingResponse> response_on_its_way;
  bool head_request = false;
  bool http10 = false;
  bool expects_continue = false;
  bool client_keep_alive = false;
  // The body as read before the hand-over, and why reading it failed, if it did.
  bool body_wanted = false;
  std::string body;
  std::optional<std::string> body_error;
  std::size_t body_reserved = 0;  // of Runtime::body_bytes
  std::size_t drained = 0;
  // Whether the request was read to its end (its body included) before the hand-over.
  bool request_complete = false;
  // Of a chunked body being read: its framing, followed ahead of the parser, and how far into
  // the buffer it has looked.
  std::optional<ChunkedFraming> framing;
  std::size_t body_scanned = 0;
  // What the parsed head handed to the worker holds (memory_held).
  std::size_t head_bytes = 0;
  std::size_t head_read = 0;  // of the head being read, what the parser has taken
  // Of the head being read: how far into the buffer its lines are counted, how many lines ended
  // so far, the length of the current one, and whether the blank line that ends it came.
  std::size_t head_scanned = 0;
  std::size_t head_lines = 0;
  std::size_t head_line_chars = 0;
  bool head_ended = false;
  std::size_t held = 0;  // of Runtime::held_bytes
  Holding holding = Holding::other;  // where else `held` counts
  // Of the response that the network thread sends: when its peer last took bytes (when sending
  // began, until it takes some), and whether its client was seen reading.
  std::chrono::steady_clock::time_point last_progress;
  std::chrono::steady_clock::time_point sending_since;
  bool took_bytes = false;
  // The bytes this connection has put on the wire, the response being sent included, and those
  // before that response: the kernel counts what the peer acknowledged since the connection began.
  std::uint64_t written = 0;
  std::uint64_t response_begins = 0;
  // What the kernel counted at the last look: bytes the peer acknowledged, and the right edge of
  // its receive window when that window was last seen full (zero). A client's own kernel takes
  // bytes into its buffers whether or not it reads; only its reading opens a full window again.
  bool looked = false;  // since sending began
  std::uint64_t acknowledged = 0;
  std::optional<std::uint64_t> full_window_edge;
  // What the kernel counted right after the worker's first write of the response, before the
  // client could read much of it, when the listener was over its limit then: a window full
  // then and open later is a client that reads.
  std::optional<SocketDelivery> after_first_write;
  // When the worker's write of the response put its first bytes in the socket, if it did.
  std::optional<std::chrono::steady_clock::time_point> first_write_at;
  std::optional<std::chrono::steady_clock::time_point> last_look;  // at the kernel's counts
};

Runtime::~Runtime() {
  stop();
  work.reset();
  io.stop();
  if (thread.joinable()) thread.join();
}

bool Runtime::bind(const tcp::endpoint& endpoint, error_code& ec) {
  acceptor.open(endpoint.protocol(), ec);
  if (ec) return false;
  keep_out_of_child_processes(acceptor.native_handle());
  kernel_counts = socket_delivery(acceptor.native_handle()).has_value();
  // Accepted connections inherit the buffer sizes; set before listening, the receive buffer
  // also sets the window that connections announce. A refusal leaves the kernel's own sizes.
  const int buffer_bytes = static_cast<int>(std::min<std::size_t>(options.socket_buffer_bytes, 1u << 30));
  error_code refused;
  acceptor.set_option(asio::socket_base::send_buffer_size(buffer_bytes), refused);
  acceptor.set_option(asio::socket_base::receive_buffer_size(buffer_bytes), refused);
  // Lets a restarted program take the port over from connections left in TIME_WAIT; on
  // Linux it never lets two listeners share a port (that would take SO_REUSEPORT).
  acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error_code ignored;
    acceptor.close(ignored);
    return false;
  }
  return true;
}

void Runtime::start() {
  accept();
  thread = std::thread([this] {
    for (;;) {
      try {
        io.run();
        return;
      } catch (const std::exception& failure) {
        // One connection's failure must not take the network thread with it, nor may a
        // standard error that nobody reads hold it: the line goes through the console writer.
        print_console_text(ConsoleStream::error,
                           fmt::format("  a connection failed unexpectedly: {}\n", printable_text(failure.what())));
      } catch (...) {
        print_console_text(ConsoleStream::error, "  a connection failed unexpectedly.\n");
      }
    }
  });
}

void Runtime::stop() {
  if (stopped.exchange(true)) return;
  auto unclaimed = queue.stop();
  const auto close_all = [&] {
    error_code ignored;
    acceptor.close(ignored);
    accept_retry.cancel();
    shed_again.cancel();
    look_again.cancel();
    give_back_later.cancel();
    for (const auto& connection : unclaimed) connection->close_now();
    unclaimed.clear();
    const std::vector<Connection*> idle(waiting_on_client.begin(), waiting_on_client.end());
    for (Connection* connection : idle) connection->close_now();
  };
  if (!thread.joinable()) return close_all();  // the network thread never started
  // On the network thread, which owns these objects; waited for, so that the port is free
  // when stop() returns.
  std::promise<void> done;
  asio::post(io, [&] {
    close_all();
    done.set_value();
  });
  done.get_future().wait();
}

void Runtime::accept() {
  acceptor.async_accept([this](const error_code& ec, tcp::socket socket) {
    if (stopped || ec == asio::error::operation_aborted) return;
    if (ec) {
      accept_retry.expires_after(kAcceptRetry);
      accept_retry.async_wait([this](const error_code& wait_ec) {
        if (!wait_ec && !stopped) accept();
      });
      return;
    }
    keep_out_of_child_processes(socket.native_handle());
    if (open_connections >= options.max_connections) {
      turn_away(socket);
      return accept();
    }
    error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    const auto peer = socket.remote_endpoint(ignored);
    std::string peer_address = ignored ? std::string() : peer.address().to_string();
    std::make_shared<Connection>(*this, std::move(socket), std::move(peer_address))->read_head();
    accept();
  });
}

void Runtime::shed() {
  const std::size_t sheddable = sheddable_bytes();
  if (sheddable <= options.max_held_bytes || sending.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_plan) return shed_at(next_plan);  // planned a moment ago: once more when due
  next_plan = now + look_interval();
  const std::vector<Connection*> connections(sending.begin(), sending.end());
  for (Connection* connection : connections) connection->look_at_delivery(now);
  std::vector<Sender> senders;
  senders.reserve(connections.size());
  for (const Connection* connection : connections)
    senders.push_back({.held = connection->held,
                       .last_progress = connection->last_progress,
                       .took_bytes = connection->took_bytes,
                       .sending_since = connection->sending_since,
                       .first_window = connection->first_window()});
  const SheddingPlan plan = plan_shedding(senders, sheddable, options.max_held_bytes, now, options.stalled_after,
                                          responses_arriving.load());
  for (std::size_t i : plan.close) {
    Connection& connection = *connections[i];
    sending.erase(&connection);
    connection.count_held(0);  // the aborted write gives up the response at once
    connection.close_now();
  }
  if (plan.check_again) shed_at(*plan.check_again);
}

void Runtime::shed_at(std::chrono::steady_clock::time_point when) {
  if (shed_again_at && *shed_again_at <= when) return;  // an earlier plan is set
  shed_again.expires_at(when);
  shed_again.async_wait([this](const error_code& ec) {
    if (ec) return;  // replaced by an earlier one, or stopped
    shed_again_at.reset();
    if (!stopped) shed();
  });
  shed_again_at = when;
}

void Runtime::watch_senders() {
  if (watching || sending.empty() || stopped) return;
  look_again.expires_after(look_interval());
  look_again.async_wait([this](const error_code& ec) {
    watching = false;
    if (ec || stopped) return;
    // Shedding asks the kernel about each sender when the listener is over its limit, and only
    // then: under it no sender is closed, and the senders' own writes tell who reads.
    shed();
    watch_senders();
  });
  watching = true;  // only once the wait is set: a throw before leaves the next sender to set it
}

void Runtime::freed(std::size_t bytes, std::size_t held) {
  if (!give_back.freed(bytes, held) || stopped) return;
  try {
    // Posted, so that it runs once the handler that freed has let go of what it freed.
    asio::post(io, [this] { give_memory_back(); });
  } catch (...) {  // the next time
  }
}

void Runtime::give_memory_back() {
  if (give_back_waiting || stopped) return;  // the one waiting covers this one
  const auto now = std::chrono::steady_clock::now();
  const auto due = give_back.due(now);
  const auto hand_back = [this] {
    if (options.give_memory_back)
      options.give_memory_back();
    else
      give_free_memory_back();
    give_back.gave_back(std::chrono::steady_clock::now());
  };
  if (due <= now) return hand_back();
  give_back_waiting = true;
  give_back_later.expires_at(due);
  give_back_later.async_wait([this, hand_back](const error_code& ec) {
    give_back_waiting = false;
    if (!ec && !stopped) hand_back();
  });
}

void Runtime::response_arrived() {
  if (--responses_arriving > 0 || stopped || sheddable_bytes() <= options.max_held_bytes) return;
  // Senders that shedding spared while this response was on its way are weighed again.
  try {
    asio::post(io, [this] { shed(); });
  } catch (...) {  // no memory to plan with: the next event on the network thread plans
  }
}

// One connection too many: told so in one write that never waits, then closed, so that it
// costs neither a descriptor nor memory beyond this moment.
void Runtime::turn_away(tcp::socket& socket) {
  const std::string busy = refusal(503, R"({"error":"too many connections; try again shortly"})");
  error_code ignored;
  socket.non_blocking(true, ignored);
  socket.write_some(asio::buffer(busy), ignored);
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
}

void Connection::read_head() {
  if (runtime.stopped) return close_now();
  parser.emplace();
  parser->header_limit(static_cast<std::uint32_t>(kHeadLimit));
  parser->body_limit(boost::none);  // each route reads its body with its own limit
  body_wanted = false;
  request_complete = false;
  release_body();  // the last request's body, should its handler have left it
  body_error.reset();
  parser->eager(false);  // the head alone: the body is read as its route wants
  head_read = 0;
  head_scanned = 0;
  head_lines = 0;
  head_line_chars = 0;
  head_ended = false;
  count_as(Holding::head);
  count_head_being_read();
  stream.expires_after(runtime.options.timeouts.head);
  runtime.waiting_on_client.insert(this);
  parse_head();
}

// Parses what the buffer holds, and reads more while the head is not complete. Read piece by
// piece, so that what an unfinished head holds is counted (and weighed against the limit of
// held bytes) as it grows, not only once it is complete.
void Connection::parse_head() {
  error_code ec;
  if (buffer.size() > 0) {
    if (too_many_head_fields()) return on_head(bhttp::error::header_limit, 0);
    const std::size_t used = parser->put(buffer.data(), ec);
    head_read += used;
    buffer.consume(used);
    head_scanned -= std::min(head_scanned, used);
    if (ec != bhttp::error::need_more) return on_head(ec, head_read);
    count_head_being_read();
  }
  const auto room = buffer.prepare(beast::read_size(buffer, kHeadPiece));
  stream.async_read_some(room, [self = shared_from_this()](error_code read_ec, std::size_t n) {
    Connection& connection = *self;
    connection.buffer.commit(n);
    connection.count_head_being_read();
    connection.runtime.shed();
    if (read_ec == asio::error::eof) {
      // The client closed: a head begun is cut short, none begun is the end of the stream.
      if (!connection.parser->got_some()) return connection.on_head(bhttp::error::end_of_stream, 0);
      read_ec = {};
      connection.parser->put_eof(read_ec);
      return connection.on_head(read_ec ? read_ec : bhttp::error::partial_message, 0);
    }
    if (read_ec) return connection.on_head(read_ec, 0);
    connection.parse_head();
  });
}

// The stall clock starts at the first write, the worker's when it wrote: under a flood the
// network thread may run the sender long after, and a client's time to read is from the first
// bytes it could read.
void Connection::start_sending(std::chrono::steady_clock::time_point now) {
  sending_since = first_write_at && *first_write_at < now ? *first_write_at : now;
  last_progress = sending_since;
  last_look.reset();
  took_bytes = false;
  looked = false;
  full_window_edge.reset();
  if (after_first_write && after_first_write->peer_window == 0)
    full_window_edge = after_first_write->acknowledged;
}

// A write that finds room in a socket that had none for a stall period is a client that read:
// its kernel had stopped taking bytes, and made room again. A client's kernel that takes its
// first window, whether or not its client reads, makes room at once, not after such a pause.
// The kernel, asked only over the limit, sees a full window open again no sooner than this.
void Connection::socket_took(std::size_t written, bool read, std::chrono::steady_clock::time_point now) {
  last_progress = now;
  if (read) took_bytes = true;
  // Where the kernel counts nothing: a little room left in its buffers since the worker's write
  // is no client that reads, more is.
  if (!runtime.kernel_counts && written >= kTakenBytes) took_bytes = true;
}

void Connection::look_at_delivery(std::chrono::steady_clock::time_point now) {
  // Once an interval is enough to tell readers apart, and a crowd of senders would otherwise
  // keep the network thread asking the kernel.
  if (last_look && now - *last_look < runtime.look_interval()) return;
  last_look = now;
  const std::optional<SocketDelivery> delivery = socket_delivery(stream.socket().native_handle());
  if (!delivery) return;  // the network thread's own writes stand for progress
  if (looked && delivery->acknowledged != acknowledged) last_progress = now;
  looked = true;
  acknowledged = delivery->acknowledged;
  const std::uint64_t window_edge = delivery->acknowledged + delivery->peer_window;
  if (full_window_edge && window_edge > *full_window_edge) took_bytes = true;
  if (delivery->peer_window == 0) full_window_edge = window_edge;
}

// The parser builds a head's fields as its lines arrive; the lines are counted before the parser
// takes them, so that a head of more fields than kMaxHeadFields is refused before they take
// memory. Each line that ends before the blank line is the request line or a field (a folded
// line counts as one more field).
bool Connection::too_many_head_fields() {
  const std::string_view data(static_cast<const char*>(buffer.data().data()), buffer.size());
  for (; head_scanned < data.size() && !head_ended; ++head_scanned) {
    const char c = data[head_scanned];
    if (c == '\n') {
      if (head_line_chars == 0)
        head_ended = true;
      else
        ++head_lines;
      head_line_chars = 0;
    } else if (c != '\r') {
      ++head_line_chars;
    }
  }
  return head_lines > kMaxHeadFields + 1;
}

// What a head being read holds: its buffer, and what the parser has made of its lines so far.
void Connection::count_head_being_read() {
  count_held(buffer.capacity() + head_read + head_lines * kParsedFieldBytes);
}

void Connection::on_head(const error_code& ec, std::size_t head_size) {
  runtime.waiting_on_client.erase(this);
  count_as(Holding::other);
  if (ec == bhttp::error::header_limit) return refuse(refusal(431, R"({"error":"request head too large"})"));
  if (is_malformed_head(ec)) return refuse(refusal(400, R"({"error":"bad request"})"));
  if (ec) return close_now();  // time-out, or the client went away

  const auto& request = parser->get();
  head = RequestHead{};
  head.method = std::string(request.method_string());
  head.target = std::string(request.target());
  for (const auto& field : request) head.headers.push_back({std::string(field.name_string()), trimmed(field.value())});
  if (const auto length = parser->content_length()) head.content_length = *length;
  head.version = request.version() >= 11 ? 11 : 10;
  head.peer_address = peer_address;
  // A transfer coding other than chunked leaves the body's end unknown: refuse rather than
  // guess where the next request starts.
  if (find_header(head.headers, "Transfer-Encoding") && !parser->chunked())
    return refuse(refusal(400, R"({"error":"bad request"})"));

  // The parser's copy of the head (its text and a record a field) and the one handed to the worker.
  head_bytes = memory_held(head);
  count_held(buffer.capacity() + head_size + head.headers.size() * kParsedFieldBytes + head_bytes);
  runtime.shed();
  head_request = head.method == "HEAD";
  http10 = head.version == 10;
  const auto expect = find_header(head.headers, "Expect");
  expects_continue = !http10 && !parser->is_done() && expect && equals_ignoring_ascii_case(*expect, "100-continue");
  client_keep_alive = parser->keep_alive();
  stream.expires_never();
  if (parser->is_done()) return hand_over();
  const std::optional<std::size_t> limit =
      runtime.options.body_wanted ? runtime.options.body_wanted(head) : std::optional<std::size_t>();
  if (!limit) return hand_over();  // left unread; the connection closes after the response
  body_wanted = true;
  start_body(*limit);
}

// From the end of the head on, the connection's bytes count against the body budget. The
// buffer keeps what the head's reading took of the body and no room beyond it.
void Connection::start_body(std::size_t limit) {
  count_as(Holding::body);
  buffer.shrink_to_fit();
  buffer.max_size(kBodyBufferLimit);
  count_body_reader();
  if (parser->chunked()) framing.emplace(kMaxHeadFields);
  body_scanned = 0;
  parser->eager(true);  // each put() takes all that the piece and the buffer allow
  runtime.waiting_on_client.insert(this);
  stream.expires_after(runtime.options.timeouts.body);
  if (!expects_continue) return read_body_piece(limit);
  // The client waits for this before it sends the body: only a route that reads it asks.
  asio::async_write(stream, asio::buffer(kContinue.data(), kContinue.size()),
                    [self = shared_from_this(), limit](const error_code& write_ec, std::size_t) {
                      if (write_ec) {
                        self->body_error = fmt::format("The request body could not be read: {}.", error_text(write_ec));
                        return self->hand_over();
                      }
                      self->written += kContinue.size();
                      self->read_body_piece(limit);
                    });
}

// What a connection reading a body holds: its buffer, and the parser's and the worker's copies
// of its head.
void Connection::count_body_reader() {
  count_held(buffer.capacity() + head_read + head.headers.size() * kParsedFieldBytes + head_bytes);
}

// Reads the next piece of the body into `body`, at most `limit` bytes in all; the time-out set
// in start_body covers the whole body.
void Connection::read_body_piece(std::size_t limit) {
  if (parser->is_done() || body.size() >= limit) return hand_over();
  const std::size_t old_size = body.size();
  std::size_t room = std::min(limit - old_size, kBodyPiece);
  // A declared length reserves no more than it announces.
  if (head.content_length && *head.content_length > old_size)
    room = static_cast<std::size_t>(std::min<std::uint64_t>(room, *head.content_length - old_size));
  // Bodies that clients send slowly must not add up to more memory than the listener allows.
  if (runtime.body_budget_used() + room > runtime.options.max_body_bytes) {
    release_body();
    return refuse(refusal(503, R"({"error":"the server is busy; try again shortly"})"));
  }
  runtime.body_rose(room);
  body_reserved += room;
  body.resize(old_size + room);
  auto& piece = parser->get().body();
  piece.data = body.data() + old_size;
  piece.size = room;
  piece.more = true;
  parse_body(limit, old_size, room);
}

// Gives the parser what the buffer holds of the body, and reads more while the piece has room
// and the body goes on. Chunk-size lines and the trailer are looked at as they arrive, so that
// none that goes beyond its bound is ever held whole.
void Connection::parse_body(std::size_t limit, std::size_t old_size, std::size_t room) {
  if (framing) {
    const std::string_view data(static_cast<const char*>(buffer.data().data()), buffer.size());
    if (body_scanned < data.size()) body_scanned += framing->scan(data.substr(body_scanned));
    if (framing->verdict() == ChunkedVerdict::line_too_long) {
      release_body();
      return refuse(refusal(400, R"({"error":"bad request"})"));
    }
    if (framing->verdict() == ChunkedVerdict::trailer_too_large) {
      release_body();
      return refuse(refusal(431, R"({"error":"request trailer too large"})"));
    }
  }
  error_code ec;
  if (buffer.size() > 0) {
    const std::size_t used = parser->put(buffer.data(), ec);
    buffer.consume(used);
    body_scanned -= std::min(body_scanned, used);
    if (ec == bhttp::error::need_buffer || (!ec && parser->is_done())) {
      end_body_piece(old_size, room);
      return read_body_piece(limit);
    }
    if (ec && ec != bhttp::error::need_more) return body_failed(ec);
  }
  // The parser needs more than the buffer holds: a line that is not whole yet, or more body.
  if (buffer.size() >= kBodyBufferLimit) return body_failed(bhttp::error::buffer_overflow);
  // No more than the piece can take (and a line beyond it): a body that arrives slowly holds
  // little more than its piece.
  const std::size_t piece_left = parser->get().body().size + (framing ? kChunkLineLimit : 0);
  const std::size_t want =
      std::min({std::max(piece_left, kBodyReadAtLeast), kBodyRead, kBodyBufferLimit - buffer.size()});
  const auto space = buffer.prepare(want);
  count_body_reader();
  stream.async_read_some(space, [self = shared_from_this(), limit, old_size, room](error_code ec, std::size_t n) {
    Connection& connection = *self;
    connection.buffer.commit(n);
    if (ec == asio::error::eof) {
      ec = {};
      connection.parser->put_eof(ec);
      if (!ec) ec = bhttp::error::partial_message;
    }
    if (ec) {
      connection.end_body_piece(old_size, room);
      return connection.body_failed(ec);
    }
    connection.parse_body(limit, old_size, room);
  });
}

// The piece that the parser filled: what it left unused is no part of the body.
void Connection::end_body_piece(std::size_t old_size, std::size_t room) {
  auto& read = parser->get().body();
  body.resize(old_size + room - read.size);
  read.data = nullptr;
  read.size = 0;
}

// The body could not be read whole: the worker learns why, and the connection closes after the
// response.
void Connection::body_failed(const error_code& ec) {
  release_body();
  if (ec == beast::error::timeout)
    body_error = fmt::format("The request body did not arrive within {} ms.", runtime.options.timeouts.body.count());
  else if (is_early_close(ec))
    body_error = "The client closed the connection before the request body was complete.";
  else
    body_error = fmt::format("The request body could not be read: {}.", error_text(ec));
  hand_over();
}

void Connection::hand_over() {
  runtime.waiting_on_client.erase(this);
  stream.expires_never();
  // The request is read: its parser and all but the bytes read ahead of the next request go.
  request_complete = parser->is_done();
  parser.reset();
  framing.reset();
  count_as(Holding::other);
  buffer.max_size(std::numeric_limits<std::size_t>::max());
  buffer.shrink_to_fit();
  count_held(buffer.capacity() + head_bytes);
  response_on_its_way.emplace(runtime);
  if (!runtime.queue.push(shared_from_this())) {
    response_on_its_way.reset();
    close_now();
  }
}

void Connection::refuse(std::string wire) {
  runtime.waiting_on_client.erase(this);
  count_as(Holding::other);
  stream.expires_after(runtime.options.timeouts.write);
  auto text = std::make_shared<std::string>(std::move(wire));
  asio::async_write(stream, asio::buffer(*text), [self = shared_from_this(), text](const error_code& ec, std::size_t) {
    if (ec) return self->close_now();
    self->close_gracefully();
  });
}

void Connection::close_gracefully() {
  error_code ec;
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
  if (ec) return close_now();
  stream.expires_after(kLingerTime);
  drained = 0;
  drain();
}

void Connection::drain() {
  buffer.consume(buffer.size());
  stream.async_read_some(buffer.prepare(kBodyPiece), [self = shared_from_this()](const error_code& ec, std::size_t n) {
    self->drained += n;
    if (ec || self->drained > kLingerBytes) return self->close_now();
    self->drain();
  });
}

}  // namespace http_detail

using http_detail::ArrivingResponse;
using http_detail::Connection;
using http_detail::Runtime;

IncomingRequest::IncomingRequest(std::shared_ptr<Runtime> runtime, std::shared_ptr<Connection> connection)
    : runtime_(std::move(runtime)), connection_(std::move(connection)), head_(std::move(connection_->head)) {}

IncomingRequest::~IncomingRequest() {
  try {
    if (!answered_) {
      HttpResponse failure;
      failure.status = 500;
      respond(std::move(failure));
    }
  } catch (...) {
  }
  // Only reached when respond() could not hand the connection back. With no memory to post, the
  // connection goes with this request: nothing on the network thread waits on it meanwhile.
  try {
    if (connection_) asio::post(runtime_->io, [connection = std::move(connection_)] { connection->close_now(); });
  } catch (...) {
  }
}

const RequestHead& IncomingRequest::head() const { return head_; }

Result<std::string> IncomingRequest::read_body(std::size_t limit) {
  if (!connection_) return fail("The request was already answered.");
  if (body_taken_) return fail("The request body was already read.");
  body_taken_ = true;
  // The network thread is done with the connection until respond() hands it back.
  Connection& connection = *connection_;
  if (connection.body_error) return fail(*connection.body_error);
  if (!connection.body_wanted && !connection.request_complete) return fail("The request body was not read.");
  std::string text = std::move(connection.body);
  connection.release_body();  // the worker holds it now
  if (text.size() > limit) text.resize(limit);
  return text;
}

namespace {

// Takes a connection out of Runtime::sending when it goes unless dismissed first.
class SendingGuard {
 public:
  SendingGuard(Runtime& runtime, Connection* connection) : runtime_(runtime), connection_(connection) {}
  SendingGuard(const SendingGuard&) = delete;
  SendingGuard& operator=(const SendingGuard&) = delete;
  ~SendingGuard() {
    if (connection_) runtime_.sending.erase(connection_);
  }
  void dismiss() { connection_ = nullptr; }

 private:
  Runtime& runtime_;
  Connection* connection_;
};

// Once a response is out, on the network thread: the next request of a connection kept alive,
// else the close. A failed write is not reported: the client is gone.
void after_response(Connection& connection, bool keep_alive, const error_code& write_ec) {
  if (keep_alive && !write_ec)
    connection.read_head();
  else
    connection.close_gracefully();
}

// Sends what is left of `wire` from `sent` on, then goes on as after_response; runs on the
// network thread and reports the write's outcome to `done`. Until the write ends the
// connection is among Runtime::sending, its last progress the last time its socket took bytes.
auto sender(std::shared_ptr<Connection> connection, std::shared_ptr<const std::string> wire, std::size_t sent,
            bool keep_alive, ArrivingResponse arriving) {
  return [connection = std::move(connection), wire = std::move(wire), sent, keep_alive,
          arriving = std::move(arriving)](auto done) mutable {
    Runtime& runtime = connection->runtime;
    connection->stream.expires_after(runtime.options.timeouts.write);
    const auto now = std::chrono::steady_clock::now();
    connection->start_sending(now);
    runtime.sending.insert(connection.get());
    // Until the write below owns the connection, a throw (no memory) takes it out of the
    // senders again: the set must never keep a connection that nothing owns.
    SendingGuard joined(runtime, connection.get());
    if (runtime.sender_fault) runtime.sender_fault();
    asio::async_write(
        connection->stream, asio::buffer(*wire) + sent,
        // Each write is tried the moment the last one ends (the first the moment sending
        // begins, after the worker's write filled the socket): one that ends a stall period
        // later, after one that filled the socket, waited that long for room.
        [progressing = connection.get(), left = wire->size() - sent, since = now, full = true,
         taken = std::size_t{0}, asked = std::size_t{0}](const error_code& ec, std::size_t written) mutable {
          if (written > taken) {
            const auto at = std::chrono::steady_clock::now();
            progressing->socket_took(written, full && at - since >= progressing->runtime.options.stalled_after, at);
            full = written - taken < asked;
            taken = written;
            since = at;
          }
          const std::size_t most = asio::transfer_all()(ec, written);
          asked = std::min(most, left - written);
          return most;
        },
        [connection, wire, keep_alive, done](const error_code& write_ec, std::size_t) {
          connection->runtime.sending.erase(connection.get());
          connection->count_held(connection->buffer.capacity());
          after_response(*connection, keep_alive, write_ec);
          done(write_ec);
        });
    joined.dismiss();
    arriving.arrived();
    runtime.watch_senders();
    runtime.shed();
  };
}

}  // namespace

void IncomingRequest::respond(HttpResponse response) {
  if (answered_ || !connection_) return;
  answered_ = true;
  Connection& connection = *connection_;
  // A body left in the stream (unread, cut or broken) would be taken for the next request.
  const bool keep_alive =
      connection.client_keep_alive && connection.request_complete && !connection.body_error && !runtime_->stopped;
  connection.release_body();  // a body the handler left unread
  const Framing framing{.head_request = connection.head_request, .http10 = connection.http10, .keep_alive = keep_alive};
  auto wire = std::make_shared<const std::string>(serialize_response(response, framing));
  if (wire->size() > runtime_->options.max_response_bytes) {
    // A client that never reads would hold it all for the write time-out.
    wire = std::make_shared<const std::string>(serialize_response(
        HttpResponse{.status = 500,
                     .headers = {{"Content-Type", "application/json"}},
                     .body = R"({"error":"the response is too large to send"})"},
        framing));
  }
  // Held until the socket has taken it all; the worker's copy of the head goes with the request.
  ArrivingResponse arriving =
      connection.response_on_its_way ? std::move(*connection.response_on_its_way) : ArrivingResponse(*runtime_);
  connection.response_on_its_way.reset();
  connection.count_held(connection.buffer.capacity() + wire->size());
  connection.after_first_write.reset();
  connection.first_write_at.reset();
  connection.response_begins = connection.written;
  connection.written += wire->size();
  if (runtime_->stopped) {
    // This request may hold the network thread's last owner: wait until the response is out.
    runtime_->run_io(sender(connection_, wire, 0, keep_alive, std::move(arriving)));
  } else {
    // Most responses fit in the socket's send buffer: written here at once, they reach the
    // client without waiting for the network thread, which then only reads the next request
    // or closes. What does not fit at once the network thread sends, within the listener's
    // limit of held bytes. The worker never waits, and the handler never owns the runtime,
    // so the network thread never ends its own runtime.
    error_code ec;
    std::size_t sent = 0;
    tcp::socket& socket = connection.stream.socket();
    socket.non_blocking(true, ec);
    if (!ec) sent = socket.write_some(asio::buffer(*wire), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) ec = {};
    // Asked only where shedding is needed: under the limit, no sender is closed.
    if (!ec && sent < wire->size() && runtime_->over_limit())
      connection.after_first_write = socket_delivery(socket.native_handle());
    if (!ec && sent > 0) connection.first_write_at = std::chrono::steady_clock::now();
    if (ec || sent == wire->size()) {
      connection.count_held(connection.buffer.capacity());
      arriving.arrived();
      asio::post(runtime_->io,
                 [connection = connection_, keep_alive, ec] { after_response(*connection, keep_alive, ec); });
    } else {
      asio::post(runtime_->io, [send = sender(connection_, wire, sent, keep_alive, std::move(arriving))]() mutable {
        send([](const error_code&) {});
      });
    }
  }
  connection_.reset();
}

Result<std::shared_ptr<HttpListener>> HttpListener::open(std::string_view host, std::uint16_t port,
                                                         ListenerOptions options) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  auto runtime = std::make_shared<Runtime>(std::move(options));
  tcp::resolver resolver(runtime->io);
  error_code ec;
  const auto endpoints = resolver.resolve(std::string(host), std::to_string(port),
                                          tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec) return fail(fmt::format("{} could not be resolved: {}", host, error_text(ec)));
  if (endpoints.empty()) return fail(fmt::format("{} has no address", host));
  // Each address in turn, as the resolver ordered them; the last failure is the one told.
  bool bound = false;
  for (const auto& entry : endpoints)
    if ((bound = runtime->bind(entry.endpoint(), ec))) break;
  if (!bound) return fail(error_text(ec));
  const std::uint16_t bound_port = runtime->acceptor.local_endpoint(ec).port();
  if (ec) return fail(error_text(ec));
  runtime->start();
  return std::shared_ptr<HttpListener>(new HttpListener(std::move(runtime), bound_port));
}

HttpListener::~HttpListener() { stop(); }

std::unique_ptr<IncomingRequest> HttpListener::receive() {
  auto connection = runtime_->queue.pop();
  if (!connection) return nullptr;
  return std::unique_ptr<IncomingRequest>(new IncomingRequest(runtime_, std::move(connection)));
}

void HttpListener::stop() { runtime_->stop(); }

std::size_t HttpListener::held_bytes() const { return runtime_->held_bytes + runtime_->body_bytes; }

void http_detail::inject_sender_fault(HttpListener& listener, std::function<void()> fault) {
  Runtime& runtime = *listener.runtime_;
  std::promise<void> done;
  asio::post(runtime.io, [&] {
    runtime.sender_fault = std::move(fault);
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace tolvaran
