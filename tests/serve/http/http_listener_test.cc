#include "src/serve/http/http_listener.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/platform/socket_delivery.h"
#include "tests/serve/http/raw_client.h"
#include "tests/support/wait_until.h"

namespace tolvaran {
namespace {

using namespace std::chrono_literals;

using testing::reply;
using testing::RawClient;
using testing::RawResponse;
using testing::request;

constexpr ListenerTimeouts kShortTimeouts{.head = 600ms, .body = 600ms, .write = 2s};

// A number at the end of a path such as "/size/10".
std::size_t trailing_number(std::string_view path) { return std::stoul(std::string(path.substr(path.rfind('/') + 1))); }

// The short time-outs, and the route of /echo/N that reads N bytes of body.
ListenerOptions test_options(ListenerTimeouts timeouts = kShortTimeouts) {
  ListenerOptions options;
  options.timeouts = timeouts;
  options.max_response_bytes = 300000;
  options.body_wanted = [](const RequestHead& head) -> std::optional<std::size_t> {
    const std::string_view path = target_path(head.target);
    if (path.starts_with("/echo/")) return trailing_number(path);
    return std::nullopt;
  };
  return options;
}

// A listener on a free port with two workers that answer by path:
//   /size/N    N bytes of 'x' with three headers of the handler's own
//   /echo/N    the body, which the route reads up to N bytes (400 with the error text when
//              reading failed)
//   /inject    headers a careless handler might set
//   /drop      no answer at all
//   /wait      "waited", once the test calls release()
//   anything else: 200 "ignored", the body left unread
class ListenerTest : public ::testing::Test {
 protected:
  void SetUp() override { start(test_options()); }

  void start(ListenerOptions options) {
    auto opened = HttpListener::open("127.0.0.1", 0, std::move(options));
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    listener_ = *opened;
    for (int i = 0; i < 2; ++i)
      workers_.emplace_back([this] {
        while (auto incoming = listener_->receive()) answer(*incoming);
      });
  }

  void TearDown() override {
    release();
    listener_->stop();
    for (auto& worker : workers_) worker.join();
  }

  void answer(IncomingRequest& incoming) {
    const std::string path(target_path(incoming.head().target));
    {
      std::lock_guard lock(mutex_);
      heads_.push_back(incoming.head());
    }
    if (path.starts_with("/size/")) {
      incoming.respond(reply(200, std::string(trailing_number(path), 'x'),
                             {{"Content-Type", "text/plain"}, {"X-One", "1"}, {"X-Two", "2"}}));
    } else if (path.starts_with("/echo/")) {
      auto body = incoming.read_body(trailing_number(path));
      if (body) return incoming.respond(reply(200, *body));
      {
        std::lock_guard lock(mutex_);
        body_errors_.push_back(body.error().message);
      }
      incoming.respond(reply(400, body.error().message));
    } else if (path == "/inject") {
      incoming.respond(reply(200, "four",
                             {{"X-Evil", "a\r\nSet-Cookie: x=1"},
                              {"Content-Length", "999"},
                              {"Bad Name", "v"},
                              {"Connection", "upgrade"}}));
    } else if (path == "/wait") {
      std::unique_lock lock(mutex_);
      released_changed_.wait(lock, [this] { return released_; });
      lock.unlock();
      incoming.respond(reply(200, "waited"));
    } else if (path != "/drop") {
      incoming.respond(reply(200, "ignored"));
    }
  }

  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_changed_.notify_all();
  }

  RawClient client() { return RawClient(listener_->port()); }

  std::vector<RequestHead> heads() {
    std::lock_guard lock(mutex_);
    return heads_;
  }
  std::vector<std::string> body_errors() {
    std::lock_guard lock(mutex_);
    return body_errors_;
  }

  // The connection still serves: a second request on it is answered.
  static void expect_still_serving(RawClient& connection) {
    ASSERT_TRUE(connection.send(request("GET /size/2 HTTP/1.1")));
    const auto response = connection.read_response();
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->body, "xx");
  }

  std::shared_ptr<HttpListener> listener_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::vector<RequestHead> heads_;
  std::vector<std::string> body_errors_;
  std::condition_variable released_changed_;
  bool released_ = false;
};

TEST_F(ListenerTest, FramesBodiesByLengthAndVersion) {
  struct Case {
    std::string_view version;
    std::size_t size;
    bool chunked;
  };
  for (const Case& c : {Case{"HTTP/1.1", 0, false}, Case{"HTTP/1.1", 32767, false}, Case{"HTTP/1.1", 32768, true},
                        Case{"HTTP/1.1", 100000, true}, Case{"HTTP/1.0", 100000, false}}) {
    SCOPED_TRACE(fmt::format("{} with {} bytes", c.version, c.size));
    RawClient connection = client();
    ASSERT_TRUE(connection.send(request(fmt::format("GET /size/{} {}", c.size, c.version))));
    const auto response = connection.read_response();
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, 200u);
    EXPECT_EQ(response->body, std::string(c.size, 'x'));
    EXPECT_EQ(response->chunked, c.chunked);
    EXPECT_EQ(response->header("Content-Length"),
              c.chunked ? std::nullopt : std::optional<std::string>(std::to_string(c.size)));
  }
}

TEST_F(ListenerTest, WritesServerAndDateBeforeTheHandlersHeaders) {
  RawClient connection = client();
  ASSERT_TRUE(connection.send(request("GET /size/3 HTTP/1.1")));
  const auto response = connection.read_response();
  ASSERT_TRUE(response.has_value());
  ASSERT_EQ(response->headers.size(), 6u);
  EXPECT_EQ(response->headers[0], (std::pair<std::string, std::string>("Server", "Tolvaran")));
  EXPECT_EQ(response->headers[1].first, "Date");
  EXPECT_THAT(response->headers[1].second,
              ::testing::MatchesRegex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-9]{2} "
                                      "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} "
                                      "[0-9]{2}:[0-9]{2}:[0-9]{2} GMT"));
  EXPECT_EQ(response->headers[2].first, "Content-Type");
  EXPECT_EQ(response->headers[3].first, "X-One");
  EXPECT_EQ(response->headers[4].first, "X-Two");
  EXPECT_EQ(response->headers[5], (std::pair<std::string, std::string>("Content-Length", "3")));
}

TEST_F(ListenerTest, KeepsTheFramingOutOfTheHandlersHands) {
  RawClient connection = client();
  ASSERT_TRUE(connection.send(request("GET /inject HTTP/1.1")));
  const auto response = connection.read_response();
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->header("X-Evil"), "a  Set-Cookie: x=1");  // no header smuggled in
  EXPECT_FALSE(response->header("Set-Cookie").has_value());
  EXPECT_FALSE(response->header("Bad Name").has_value());
  EXPECT_FALSE(response->header("Connection").has_value());
  EXPECT_EQ(response->header("Content-Length"), "4");
  EXPECT_EQ(response->body, "four");
  expect_still_serving(connection);
}

TEST_F(ListenerTest, AnswersHeadWithTheLengthAndNoBody) {
  RawClient connection = client();
  ASSERT_TRUE(connection.send(request("HEAD /size/50000 HTTP/1.1")));
  const auto response = connection.read_response(/*head_request=*/true);
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->header("Content-Length"), "50000");
  EXPECT_FALSE(response->header("Transfer-Encoding").has_value());
  expect_still_serving(connection);  // no stray body bytes ahead of the next response
}

TEST_F(ListenerTest, KeepsConnectionsAliveAsTheClientAsks) {
  {
    SCOPED_TRACE("HTTP/1.1, two requests pipelined in one write, then a third");
    RawClient connection = client();
    ASSERT_TRUE(connection.send(request("GET /size/1 HTTP/1.1") + request("GET /size/3 HTTP/1.1")));
    EXPECT_EQ(connection.read_response()->body, "x");
    EXPECT_EQ(connection.read_response()->body, "xxx");
    expect_still_serving(connection);
  }
  {
    SCOPED_TRACE("HTTP/1.0 asking for keep-alive");
    RawClient connection = client();
    ASSERT_TRUE(connection.send(request("GET /size/1 HTTP/1.0", {"Connection: keep-alive"})));
    const auto response = connection.read_response();
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->header("Connection"), "keep-alive");
    expect_still_serving(connection);
  }
  struct Closing {
    std::string_view what;
    std::string text;
  };
  for (const Closing& c : {Closing{"HTTP/1.1 with close", request("GET /size/1 HTTP/1.1", {"Connection: close"})},
                           Closing{"HTTP/1.0 by default", request("GET /size/1 HTTP/1.0")}}) {
    SCOPED_TRACE(c.what);
    RawClient connection = client();
    ASSERT_TRUE(connection.send(c.text));
    const auto response = connection.read_response();
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->header("Connection"), "close");
    EXPECT_TRUE(connection.closed_by_server());
  }
}

TEST_F(ListenerTest, SendsContinueOnlyWhenTheBodyIsRead) {
  {
    RawClient connection = client();
    ASSERT_TRUE(connection.send(request("POST /echo/100 HTTP/1.1", {"Expect: 100-continue", "Content-Length: 5"})));
    EXPECT_EQ(connection.read_until("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(connection.send("hello"));
    const auto response = connection.read_response();
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->body, "hello");
    expect_still_serving(connection);
  }
  {
    RawClient connection = client();
    ASSERT_TRUE(connection.send(request("POST /ignore HTTP/1.1", {"Expect: 100-continue", "Content-Length: 5"})));
    const auto response = connection.read_response();
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, 200u);  // the final answer comes first, no 100
    EXPECT_EQ(response->header("Connection"), "close");
    EXPECT_TRUE(connection.closed_by_server());
  }
}

TEST_F(ListenerTest, ReadsBodiesUpToTheLimitAndClosesWhenSomeIsLeft) {
  struct Case {
    std::string_view what;
    std::string text;
    std::string body;
    bool kept_alive;
  };
  const std::string big(200000, 'b');
  const Case cases[] = {
      {"cut at the limit", request("POST /echo/4 HTTP/1.1", {"Content-Length: 8"}, "abcdefgh"), "abcd", false},
      {"exactly the limit", request("POST /echo/4 HTTP/1.1", {"Content-Length: 4"}, "abcd"), "abcd", true},
      {"larger than one read", request("POST /echo/200000 HTTP/1.1", {"Content-Length: 200000"}, big), big, true},
      {"chunked, whole",
       request("POST /echo/100 HTTP/1.1", {"Transfer-Encoding: chunked"}, "3\r\nabc\r\n5\r\ndefgh\r\n0\r\n\r\n"),
       "abcdefgh", true},
      {"chunked, cut",
       request("POST /echo/5 HTTP/1.1", {"Transfer-Encoding: chunked"}, "3\r\nabc\r\n5\r\ndefgh\r\n0\r\n\r\n"), "abcde",
       false},
      {"no body", request("POST /echo/10 HTTP/1.1"), "", true},
      {"body left unread", request("POST /ignore HTTP/1.1", {"Content-Length: 10"}, "0123456789"), "ignored", false},
      {"body announced, never sent", request("POST /ignore HTTP/1.1", {"Content-Length: 1000000"}), "ignored", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient connection = client();
    ASSERT_TRUE(connection.send(c.text));
    const auto response = connection.read_response();
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, 200u);
    EXPECT_EQ(response->body, c.body);
    if (c.kept_alive) {
      EXPECT_FALSE(response->header("Connection").has_value());
      expect_still_serving(connection);
    } else {
      EXPECT_EQ(response->header("Connection"), "close");
      EXPECT_TRUE(connection.closed_by_server());
    }
  }
}

TEST_F(ListenerTest, ReportsBodiesThatEndEarlyOrArriveTooLate) {
  {
    RawClient connection = client();
    ASSERT_TRUE(connection.send(request("POST /echo/1000 HTTP/1.1", {"Content-Length: 100"}, "0123456789")));
    connection.shutdown_send();
    const auto response = connection.read_response();
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, 400u);
    EXPECT_EQ(response->body, "The client closed the connection before the request body was complete.");
    EXPECT_TRUE(connection.closed_by_server());
  }
  {
    RawClient connection = client();
    ASSERT_TRUE(connection.send(request("POST /echo/1000 HTTP/1.1", {"Content-Length: 100"}, "0123456789")));
    EXPECT_TRUE(connection.closed_by_server());  // the time-out closes the connection
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (body_errors().size() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_THAT(body_errors(), ::testing::Contains("The request body did not arrive within 600 ms."));
  }
}

TEST_F(ListenerTest, CutsOffSlowAndIdleClients) {
  {
    SCOPED_TRACE("a head dribbled byte by byte");
    RawClient connection = client();
    const auto start = std::chrono::steady_clock::now();
    for (char c : std::string_view("GET /size/1 HTTP/1.1\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")) {
      if (!connection.send(std::string_view(&c, 1))) break;
      std::this_thread::sleep_for(30ms);
    }
    EXPECT_TRUE(connection.closed_by_server());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_TRUE(heads().empty());
  }
  {
    SCOPED_TRACE("an idle kept-alive connection");
    RawClient connection = client();
    ASSERT_TRUE(connection.send(request("GET /size/1 HTTP/1.1")));
    ASSERT_TRUE(connection.read_response().has_value());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(connection.closed_by_server());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
  }
}

TEST_F(ListenerTest, AnswersAnUnansweredRequestWith500) {
  RawClient connection = client();
  ASSERT_TRUE(connection.send(request("GET /drop HTTP/1.1")));
  const auto response = connection.read_response();
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->status, 500u);
  EXPECT_EQ(response->header("Content-Length"), "0");
  EXPECT_EQ(response->body, "");
}

TEST_F(ListenerTest, RefusesMalformedAndOversizedHeads) {
  struct Case {
    std::string_view what;
    std::string text;
    unsigned status;
    std::string body;
  };
  const std::string bad = R"({"error":"bad request"})";
  const Case cases[] = {
      {"no request line", "GARBAGE\r\n\r\n", 400, bad},
      {"bad version", "GET / HTTP/x.y\r\n\r\n", 400, bad},
      {"field without colon", request("GET / HTTP/1.1", {"NoColonHere"}), 400, bad},
      {"length not a number", request("POST / HTTP/1.1", {"Content-Length: abc"}), 400, bad},
      {"two different lengths", request("POST / HTTP/1.1", {"Content-Length: 1", "Content-Length: 2"}), 400, bad},
      {"length and chunked", request("POST / HTTP/1.1", {"Content-Length: 3", "Transfer-Encoding: chunked"}), 400, bad},
      {"unknown transfer coding", request("POST / HTTP/1.1", {"Transfer-Encoding: gzip"}), 400, bad},
      {"head over the limit", request("GET / HTTP/1.1", {"X-Big: " + std::string(70000, 'a')}), 431,
       R"({"error":"request head too large"})"},
      {"more fields than a head may have",
       request("GET / HTTP/1.1", std::vector<std::string>(kMaxHeadFields + 1, "a: b")), 431,
       R"({"error":"request head too large"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient connection = client();
    ASSERT_TRUE(connection.send(c.text));
    const auto response = connection.read_response();
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(response->body, c.body);
    EXPECT_EQ(response->header("Connection"), "close");
    EXPECT_TRUE(connection.closed_by_server());
  }
  EXPECT_TRUE(heads().empty());
}

TEST_F(ListenerTest, DescribesTheRequestHead) {
  RawClient connection = client();
  ASSERT_TRUE(connection.send(request("POST /echo/0?q=a%20b HTTP/1.1",
                                      {"Host: localhost:8080", "X-Spaced:   padded value  ", "content-length: 0"})));
  ASSERT_TRUE(connection.read_response().has_value());
  ASSERT_TRUE(connection.send(request("GET /size/0 HTTP/1.0", {"Connection: keep-alive"})));
  ASSERT_TRUE(connection.read_response().has_value());

  const auto seen = heads();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/echo/0?q=a%20b");
  ASSERT_EQ(seen[0].headers.size(), 3u);
  EXPECT_EQ(seen[0].headers[0].name, "Host");
  EXPECT_EQ(seen[0].headers[1].value, "padded value");
  EXPECT_EQ(seen[0].headers[2].name, "content-length");
  EXPECT_EQ(seen[0].content_length, 0u);
  EXPECT_EQ(seen[0].version, 11u);
  EXPECT_EQ(seen[0].peer_address, "127.0.0.1");
  EXPECT_EQ(seen[1].version, 10u);
  EXPECT_FALSE(seen[1].content_length.has_value());
}

TEST_F(ListenerTest, KeepsServingThroughManyConnectionsOpenedAndDropped) {
  testing::raise_open_file_limit(4096);  // both ends of every connection live in this process
  std::vector<RawClient> crowd;
  for (int i = 0; i < 1000; ++i) {
    RawClient& connection = crowd.emplace_back(listener_->port());
    ASSERT_TRUE(connection.connected()) << i;
    if (i % 3 == 1) connection.send("GET /size/1 HTTP/1.1\r\nX-Half");
    if (i % 3 == 2) connection.send(request("POST /echo/10 HTTP/1.1", {"Content-Length: 10"}, "01234"));
  }
  for (std::size_t i = 0; i < crowd.size(); i += 2) crowd[i].reset();
  crowd.clear();

  std::vector<std::thread> clients;
  std::atomic<int> answered = 0;
  for (int t = 0; t < 8; ++t)
    clients.emplace_back([&] {
      RawClient connection = client();
      for (int i = 0; i < 25; ++i) {
        if (!connection.send(request("GET /size/5 HTTP/1.1"))) return;
        const auto response = connection.read_response();
        if (!response || response->body != "xxxxx") return;
        ++answered;
      }
    });
  for (auto& c : clients) c.join();
  EXPECT_EQ(answered, 200);
}

TEST_F(ListenerTest, ReplacesAResponseTooLargeToHoldWith500) {
  RawClient connection = client();
  ASSERT_TRUE(connection.send(request("GET /size/300001 HTTP/1.1")));
  const auto response = connection.read_response();
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->status, 500u);
  EXPECT_EQ(response->body, R"({"error":"the response is too large to send"})");
  expect_still_serving(connection);
}

// Responses far larger than a socket takes at once, to clients that read them late.
class LargeResponseListenerTest : public ListenerTest {
 protected:
  void SetUp() override {
    // The responses are read one after another through small socket buffers, so the last one
    // is written for as long as the others take to read: a slow, busy machine needs minutes.
    ListenerOptions options = test_options(ListenerTimeouts{.head = 20s, .body = 20s, .write = 180s});
    options.max_response_bytes = std::size_t{16} << 20;
    start(std::move(options));
  }
};

TEST_F(LargeResponseListenerTest, SendsTheRestOfALargeResponseWithoutHoldingAWorker) {
  constexpr std::size_t kSize = std::size_t{12} << 20;
  std::vector<RawClient> late_readers;
  for (int i = 0; i < 3; ++i) {  // more than the two workers
    late_readers.push_back(client());
    ASSERT_TRUE(late_readers.back().send(request(fmt::format("GET /size/{} HTTP/1.1", kSize))));
  }
  // None of the unread responses holds a worker: a small request is still answered.
  RawClient other = client();
  expect_still_serving(other);
  for (RawClient& reader : late_readers) {
    const auto response = reader.read_response();
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->body.size(), kSize);
    EXPECT_EQ(response->body.find_first_not_of('x'), std::string::npos);
    expect_still_serving(reader);  // kept alive once the network thread has sent the rest
  }
}

// Small socket buffers and a small limit of held bytes, for clients that read
// nothing; their own receive buffers are small too.
class NonReadingClientsTest : public ListenerTest {
 protected:
  void SetUp() override {
    ListenerOptions options = test_options(ListenerTimeouts{.head = 20s, .body = 20s, .write = 20s});
    options.socket_buffer_bytes = 16384;
    options.max_held_bytes = 300000;
    start(std::move(options));
  }
  RawClient small_client(int receive_buffer) { return RawClient(listener_->port(), 20s, receive_buffer); }
};

// A client that pipelines many requests and never reads holds one response and what the
// sockets' buffers take, not a queue of answers: its next request is read only once its last
// response is in the socket. Once it reads, every response arrives whole.
TEST_F(NonReadingClientsTest, AClientThatNeverReadsHoldsOneResponseAtATime) {
  constexpr int kRequests = 30;
  constexpr std::size_t kSize = 50000;
  RawClient greedy = small_client(16384);
  std::string pipelined;
  for (int i = 0; i < kRequests; ++i) pipelined += request(fmt::format("GET /size/{} HTTP/1.1", kSize));
  ASSERT_TRUE(greedy.send(pipelined));
  ASSERT_TRUE(testing::wait_until([&] { return heads().size() >= 2; }));
  // About four answers fill both sockets' buffers; left to the kernel, all 30 would be taken.
  EXPECT_FALSE(testing::wait_until([&] { return heads().size() > 8; }, 1s)) << heads().size();
  for (int i = 0; i < kRequests; ++i) {
    const auto response = greedy.read_response();
    ASSERT_TRUE(response.has_value()) << i;
    EXPECT_EQ(response->body.size(), kSize) << i;
  }
}

// A crowd of clients that each pipeline two requests for a large response and never read,
// beside one that reads: with what they hold beyond the listener's limit, those stalled
// longest are closed, never the one that reads, and what the rest hold comes back within the
// limit before any write time-out could have freed it.
class CrowdOfNonReadersTest : public NonReadingClientsTest {
 protected:
  static constexpr std::size_t kLimit = 1u << 20;
  void SetUp() override {
    testing::raise_open_file_limit(4096);  // both ends of every connection live in this process
    ListenerOptions options = test_options(ListenerTimeouts{.head = 300s, .body = 300s, .write = 300s});
    options.socket_buffer_bytes = 16384;
    options.max_held_bytes = kLimit;
    start(std::move(options));
  }
};

TEST_F(CrowdOfNonReadersTest, AClientThatReadsGetsItsAnswerWholeBesideHundredsThatDoNot) {
  constexpr std::size_t kCrowd = 300;
  constexpr std::size_t kSize = 200000;  // the sockets take about 40,000 bytes of it at once
  const std::string large = request(fmt::format("GET /size/{} HTTP/1.1", kSize));
  std::vector<RawClient> crowd;
  for (std::size_t i = 0; i < kCrowd; ++i) {
    crowd.push_back(small_client(4096));
    ASSERT_TRUE(crowd.back().send(large + large)) << i;
  }
  ASSERT_TRUE(testing::wait_until([&] { return heads().size() == kCrowd; })) << heads().size();

  RawClient reader = small_client(4096);
  ASSERT_TRUE(reader.send(large));
  const auto response = reader.read_response();
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body.size(), kSize);
  expect_still_serving(reader);

  EXPECT_TRUE(testing::wait_until([&] { return listener_->held_bytes() <= kLimit; })) << listener_->held_bytes();
  // The limit closed only as many as it had to: some of the crowd still get their answers.
  int whole = 0;
  for (RawClient& client : crowd) {
    const auto answer = client.read_response();
    if (answer && answer->body.size() == kSize) ++whole;
  }
  EXPECT_GE(whole, 1);
  EXPECT_LE(whole * kSize, kLimit);
}

// A client that reads its answer in bursts, 16 KiB at a time, is idle past stalled_after
// between them, while clients that never read keep arriving and take the connections beyond
// the limit. Theirs are default receive buffers, whose kernels take tens of kilobytes without
// their clients reading a byte: the listener closes some of them, never the one that reads.
TEST_F(CrowdOfNonReadersTest, AClientThatReadsInBurstsIsNotClosedForNonReadersThatCameAfterIt) {
  constexpr std::size_t kSize = 120000;
  const std::string large = request("GET /size/200000 HTTP/1.1");
  RawClient reader(listener_->port(), 20s, 16384);
  ASSERT_TRUE(reader.send(request(fmt::format("GET /size/{} HTTP/1.1", kSize))));
  std::vector<RawClient> crowd;
  for (int burst = 1; !reader.received().ends_with("0\r\n\r\n"); ++burst) {
    ASSERT_TRUE(reader.read_some()) << "cut after " << reader.received().size() << " bytes";
    std::this_thread::sleep_for(600ms);  // the reader's pause, past stalled_after
    // Once the reader has read a few times, newcomers that hold more than the limit between
    // them arrive while it pauses. (A client's kernel opens a full window again only once half
    // its buffer is free: what this reader takes shows every other burst.)
    if (burst < 4) continue;
    const std::size_t heads_before = heads().size();
    for (int i = 0; i < 10; ++i) {
      crowd.emplace_back(listener_->port(), 20s);
      ASSERT_TRUE(crowd.back().send(large + large));
    }
    ASSERT_TRUE(testing::wait_until([&] { return heads().size() >= heads_before + 10; })) << heads().size();
    std::this_thread::sleep_for(100ms);  // the rest of the pause
  }
  const auto response = reader.read_response();
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body.size(), kSize);
  EXPECT_TRUE(testing::wait_until([&] { return listener_->held_bytes() <= kLimit; })) << listener_->held_bytes();
  // The limit was reached and acted on: some of the crowd lost their answers.
  std::size_t cut = 0;
  for (RawClient& client : crowd) {
    const auto first = client.read_response();
    if (!first || first->body.size() != 200000 || !client.read_response()) ++cut;
  }
  EXPECT_GE(cut, 1u) << "of " << crowd.size();
}

// A client that reads in bursts through a small receive buffer (its kernel shows only a few
// kilobytes taken at a time), pausing past stalled_after, while clients that never read keep
// arriving through default buffers, whose kernels take tens of kilobytes each: the reader is
// never closed for the size of its buffer, whatever it is.
TEST_F(CrowdOfNonReadersTest, AClientThatReadsThroughASmallBufferIsNotClosedBeforeWideNonReaders) {
  constexpr std::size_t kSize = 60000;
  const std::string large = request("GET /size/200000 HTTP/1.1");
  for (int receive_buffer : {4096, 8192}) {
    RawClient reader(listener_->port(), 20s, receive_buffer);
    ASSERT_TRUE(reader.send(request(fmt::format("GET /size/{} HTTP/1.1", kSize))));
    std::vector<RawClient> crowd;
    while (!reader.received().ends_with("0\r\n\r\n")) {
      ASSERT_TRUE(reader.read_some()) << receive_buffer << ": cut after " << reader.received().size() << " bytes";
      for (int i = 0; i < 10; ++i) {
        crowd.emplace_back(listener_->port(), 20s);
        ASSERT_TRUE(crowd.back().send(large));
      }
      std::this_thread::sleep_for(700ms);  // the reader's pause, past stalled_after
    }
    const auto response = reader.read_response();
    ASSERT_TRUE(response.has_value()) << receive_buffer;
    EXPECT_EQ(response->body.size(), kSize) << receive_buffer;
  }
}

// A listener that holds at most 300,000 bytes of answers, through small socket buffers.
class SmallLimitListenerTest : public ListenerTest {
 protected:
  static constexpr std::size_t kLimit = 300000;
  ListenerOptions small_limit_options() const {
    ListenerOptions options = test_options(ListenerTimeouts{.head = 300s, .body = 300s, .write = 300s});
    options.socket_buffer_bytes = 16384;
    options.max_held_bytes = kLimit;
    return options;
  }
  void SetUp() override { start(small_limit_options()); }
};

// Clients that never read through 32 KiB receive buffers (whose kernels take some 48 KiB of
// each answer) keep the listener over its limit and keep coming, beside a client that reads
// 4 KiB or 8 KiB at a time through a buffer of that size, pausing past stalled_after: its
// kernel shows its reading only at its second burst, and what it took shows a slower reader
// than the wide non-readers. It is not closed before them for the size of its buffer.
class WideNonReadersTest : public SmallLimitListenerTest {
 protected:

  // Non-readers asking for 200,000 bytes each, once the listener has handed their requests over.
  void add_non_readers(std::vector<RawClient>& crowd, int count) {
    const std::size_t heads_before = heads().size();
    for (int i = 0; i < count; ++i) {
      crowd.emplace_back(listener_->port(), 20s, 32768);
      ASSERT_TRUE(crowd.back().send(request("GET /size/200000 HTTP/1.1")));
    }
    ASSERT_TRUE(testing::wait_until([&] { return heads().size() >= heads_before + count; })) << heads().size();
  }
};

TEST_F(WideNonReadersTest, AClientReadingThroughASmallBufferIsNotClosedBeforeThem) {
  constexpr std::size_t kSize = 40000;  // chunked, long enough for several bursts
  for (const std::size_t piece : {4096, 8192}) {
    SCOPED_TRACE(piece);
    std::vector<RawClient> crowd;
    add_non_readers(crowd, 3);
    if (HasFatalFailure()) return;
    RawClient reader(listener_->port(), 20s, static_cast<int>(piece));
    ASSERT_TRUE(reader.send(request(fmt::format("GET /size/{} HTTP/1.1", kSize))));
    while (!reader.received().ends_with("0\r\n\r\n")) {
      ASSERT_TRUE(reader.read_some(piece)) << "cut after " << reader.received().size() << " bytes";
      add_non_readers(crowd, 2);
      if (HasFatalFailure()) return;
      std::this_thread::sleep_for(700ms);  // the reader's pause, past stalled_after
    }
    const auto response = reader.read_response();
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->body.size(), kSize);
    // And the crowd was closed down to the limit.
    EXPECT_TRUE(testing::wait_until([&] { return listener_->held_bytes() <= kLimit; })) << listener_->held_bytes();
  }
}

// One client that never reads, with a default receive buffer, comes beside one that reads in
// bursts through a small one and has read already, and their answers are more than the limit
// together. The kernel of the one that never reads takes bytes for it, and the network thread
// writes more to it than to the reader; yet what the sockets delivered tells them apart: the
// one that never reads is closed, and the reader gets its whole answer.
class DeliveredBytesTest : public SmallLimitListenerTest {};

TEST_F(DeliveredBytesTest, AClientThatReadsIsJudgedByWhatItsSocketDelivered) {
  // Long enough to keep the two over the limit for the four stall periods that a non-reader
  // whose kernel took a wide window has before it is ranked.
  constexpr std::size_t kSize = 200000;
  RawClient reader(listener_->port(), 20s, 16384);
  ASSERT_TRUE(reader.send(request(fmt::format("GET /size/{} HTTP/1.1", kSize))));
  std::optional<RawClient> never_reads;
  for (int burst = 1; !reader.received().ends_with("0\r\n\r\n"); ++burst) {
    ASSERT_TRUE(reader.read_some()) << "cut after " << reader.received().size() << " bytes";
    std::this_thread::sleep_for(600ms);  // the reader's pause, past stalled_after
    if (burst != 2) continue;
    never_reads.emplace(listener_->port(), 20s);
    ASSERT_TRUE(never_reads->send(request("GET /size/250000 HTTP/1.1")));
  }
  const auto response = reader.read_response();
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body.size(), kSize);
  ASSERT_TRUE(never_reads.has_value());
  EXPECT_FALSE(never_reads->read_response().has_value());  // closed for the limit
}

// A listener with a small limit on what it holds and a short stall period, for the clients that
// read in bursts beside what holds it over that limit.
class BurstReaderListenerTest : public SmallLimitListenerTest {
 protected:
  void SetUp() override {
    ListenerOptions options = small_limit_options();
    options.stalled_after = 100ms;
    start(std::move(options));
  }

  // Asks for an answer of `size` bytes and reads it 16 KiB at a time, pausing past stalled_after
  // between reads, expecting it whole.
  void read_whole_answer_in_bursts(std::size_t size) {
    RawClient reader(listener_->port(), 20s, 16384);
    ASSERT_TRUE(reader.send(request(fmt::format("GET /size/{} HTTP/1.1", size))));
    while (!reader.received().ends_with("0\r\n\r\n")) {
      ASSERT_TRUE(reader.read_some()) << "cut after " << reader.received().size() << " bytes";
      std::this_thread::sleep_for(300ms);  // the reader's pause, past stalled_after
    }
    const auto response = reader.read_response();
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->body.size(), size);
  }
};

// Idle connections whose heads are unfinished hold more than the listener's limit between
// them; closing senders cannot bring that down, so it must not cost a client that reads in
// bursts, pausing past stalled_after between them, its answer.
class UnfinishedHeadsTest : public BurstReaderListenerTest {};

TEST_F(UnfinishedHeadsTest, ClientsThatReadInBurstsAreNotClosedForThem) {
  constexpr std::size_t kSize = 120000;
  std::vector<RawClient> idle;
  for (int i = 0; i < 8; ++i) {
    idle.emplace_back(listener_->port(), 20s);
    ASSERT_TRUE(idle.back().send("GET /size/1 HTTP/1.1\r\nX-Pad: " + std::string(60000, 'p')));
  }
  ASSERT_TRUE(testing::wait_until([&] { return listener_->held_bytes() >= 8 * 60000; })) << listener_->held_bytes();

  read_whole_answer_in_bursts(kSize);
  if (HasFatalFailure()) return;
  // The heads are still there: bounded by the head time-out alone.
  EXPECT_GE(listener_->held_bytes(), 8 * 60000u);
}

// Connections that send a whole head announcing a large body, and then nothing, hold more than
// the listener's limit between them until the body time-out. Closing senders cannot bring that
// down, and the body budget bounds it: a client that reads in bursts keeps its answer.
class BodiesThatNeverComeTest : public BurstReaderListenerTest {};

TEST_F(BodiesThatNeverComeTest, ClientsThatReadInBurstsAreNotClosedForThem) {
  constexpr std::size_t kSize = 120000;
  constexpr std::size_t kAnnounced = 4u << 20;
  std::vector<RawClient> waiting;
  for (int i = 0; i < 8; ++i) {
    waiting.emplace_back(listener_->port(), 20s);
    ASSERT_TRUE(waiting.back().send(request(fmt::format("POST /echo/{} HTTP/1.1", kAnnounced),
                                            {fmt::format("Content-Length: {}", kAnnounced),
                                             "X-Pad: " + std::string(60000, 'p')})));
  }
  ASSERT_TRUE(testing::wait_until([&] { return listener_->held_bytes() >= 8 * 120000; })) << listener_->held_bytes();

  read_whole_answer_in_bursts(kSize);
  if (HasFatalFailure()) return;
  // The bodies are still awaited: bounded by the body budget and time-out alone.
  EXPECT_GE(listener_->held_bytes(), 8 * 120000u);
  EXPECT_EQ(heads().size(), 1u);
}

// A client that reads 16 KiB at a time, pausing past stalled_after, through a receive buffer
// larger than one read: its kernel takes a first window of tens of kilobytes, and shows the
// client reading only once much of it is read. Clients that never read, through small buffers,
// come after that window and hold more than the limit with it: they are closed, not the one
// that had its window longer, and it gets its answer.
class FirstWindowTest : public BurstReaderListenerTest {};

TEST_F(FirstWindowTest, AClientDrainingItsFirstWindowIsNotClosedForNonReadersThatTookLess) {
  constexpr std::size_t kSize = 120000;
  RawClient reader(listener_->port(), 20s, 16384);
  ASSERT_TRUE(reader.send(request(fmt::format("GET /size/{} HTTP/1.1", kSize))));
  // Its kernel takes a first window, more than one read, before it reads a byte.
  ASSERT_TRUE(testing::wait_until([&] { return reader.unread() >= 16384; })) << reader.unread();
  std::vector<RawClient> never_read;
  for (int i = 0; i < 3; ++i) {
    never_read.emplace_back(listener_->port(), 20s, 4096);
    ASSERT_TRUE(never_read.back().send(request("GET /size/200000 HTTP/1.1")));
  }
  ASSERT_TRUE(testing::wait_until([&] { return heads().size() == 4; })) << heads().size();
  while (!reader.received().ends_with("0\r\n\r\n")) {
    std::this_thread::sleep_for(300ms);  // the reader's pause, past stalled_after
    ASSERT_TRUE(reader.read_some()) << "cut after " << reader.received().size() << " bytes";
  }
  const auto response = reader.read_response();
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body.size(), kSize);
  EXPECT_TRUE(testing::wait_until([&] { return listener_->held_bytes() <= kLimit; })) << listener_->held_bytes();
  for (RawClient& client : never_read) EXPECT_FALSE(client.read_response().has_value());  // closed for the limit
}

// A response that fails on its way to the network thread (no memory, just after it joined the
// senders) is answered by no one and leaves nothing behind among them, and shedding goes on as
// before: a client that took bytes and then stopped reading is still closed once the listener is
// over its limit.
class LostResponseTest : public ListenerTest {
 protected:
  static constexpr std::size_t kLimit = 200000;
  void SetUp() override {
    ListenerOptions options = test_options(ListenerTimeouts{.head = 300s, .body = 300s, .write = 300s});
    options.socket_buffer_bytes = 16384;
    options.max_held_bytes = kLimit;
    start(std::move(options));
    http_detail::inject_sender_fault(*listener_, [this] {
      if (joining_++ == 0) throw std::runtime_error("no memory for one more sender");
    });
  }
  std::atomic<int> joining_{0};
};

TEST_F(LostResponseTest, SheddingStillClosesAStalledClientThatTookBytes) {
  const std::string large = request("GET /size/250000 HTTP/1.1");
  RawClient lost(listener_->port(), 20s, 4096);
  ASSERT_TRUE(lost.send(large));
  EXPECT_FALSE(lost.read_response().has_value());
  ASSERT_GE(joining_, 1);

  RawClient stopping(listener_->port(), 20s, 4096);
  ASSERT_TRUE(stopping.send(large));
  while (stopping.received().size() < 150000) ASSERT_TRUE(stopping.read_some());
  // It stops reading with 100,000 bytes to go, beyond what the sockets' buffers take, and the
  // listener is over its limit: only closing it brings the listener back within it.
  EXPECT_TRUE(testing::wait_until([&] { return listener_->held_bytes() <= kLimit; })) << listener_->held_bytes();
  EXPECT_FALSE(stopping.read_response().has_value());
}

// Requests waiting for a worker hold their parsed heads, which count against the limit, and
// their responses will be senders that have taken nothing: a client that has read part of its
// answer and pauses is not closed to make room for them.
class WaitingRequestsTest : public BurstReaderListenerTest {};

TEST_F(WaitingRequestsTest, AClientThatReadsIsNotClosedForRequestsWaitingForAWorker) {
  constexpr std::size_t kSize = 120000;
  RawClient reader(listener_->port(), 20s, 16384);
  ASSERT_TRUE(reader.send(request(fmt::format("GET /size/{} HTTP/1.1", kSize))));
  for (int burst = 0; burst < 3; ++burst) {
    ASSERT_TRUE(reader.read_some());
    std::this_thread::sleep_for(150ms);  // the reader's pause between bursts
  }
  // Both workers busy, then heads that wait for them and hold more than the limit.
  std::vector<RawClient> waiting;
  for (int i = 0; i < 2; ++i) {
    waiting.emplace_back(listener_->port(), 20s);
    ASSERT_TRUE(waiting.back().send(request("GET /wait HTTP/1.1")));
  }
  ASSERT_TRUE(testing::wait_until([&] { return heads().size() == 3; })) << heads().size();
  for (int i = 0; i < 6; ++i) {
    waiting.emplace_back(listener_->port(), 20s);
    ASSERT_TRUE(waiting.back().send(request("GET /size/1 HTTP/1.1", {"X-Pad: " + std::string(60000, 'p')})));
  }
  ASSERT_TRUE(testing::wait_until([&] { return listener_->held_bytes() > kLimit; }))
      << listener_->held_bytes();
  std::this_thread::sleep_for(600ms);  // the reader pauses, past stalled_after, over the limit
  release();
  while (!reader.received().ends_with("0\r\n\r\n"))
    ASSERT_TRUE(reader.read_some()) << "cut after " << reader.received().size() << " bytes";
  const auto response = reader.read_response();
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body.size(), kSize);
}

// What a connection holds is counted from the first byte of its request head to the last byte
// of its response that the socket takes, and given back when the connection ends.
TEST(HttpListener, CountsWhatEachConnectionHolds) {
  ListenerOptions options = test_options({.head = 20s, .body = 20s, .write = 20s});
  options.socket_buffer_bytes = 16384;
  auto listener = HttpListener::open("127.0.0.1", 0, std::move(options));
  ASSERT_TRUE(listener.has_value());
  EXPECT_EQ((*listener)->held_bytes(), 0u);

  RawClient client((*listener)->port(), 20s, 4096);
  {
    // As many fields as a head may have, as short as fields go: what the worker's copy of the
    // head holds is counted, not only its few bytes on the wire.
    ASSERT_TRUE(client.send(request("GET /size/0 HTTP/1.1", std::vector<std::string>(kMaxHeadFields, "a: b"))));
    auto incoming = (*listener)->receive();
    ASSERT_NE(incoming, nullptr);
    EXPECT_EQ(incoming->head().headers.size(), kMaxHeadFields);
    EXPECT_GE((*listener)->held_bytes(), kMaxHeadFields * sizeof(HttpHeader));
    incoming->respond(reply(200, ""));
  }
  ASSERT_TRUE(client.read_response().has_value());
  ASSERT_TRUE(client.send(request("GET /size/200000 HTTP/1.1", {"X-Pad: " + std::string(50000, 'p')})));
  auto incoming = (*listener)->receive();
  ASSERT_NE(incoming, nullptr);
  EXPECT_GE((*listener)->held_bytes(), 50000u);  // the head that the worker has
  incoming->respond(reply(200, std::string(200000, 'x')));
  incoming.reset();
  // The whole response, not only what the socket has not taken yet.
  EXPECT_GE((*listener)->held_bytes(), 200000u);

  client.reset();
  EXPECT_TRUE(testing::wait_until([&] { return (*listener)->held_bytes() == 0; })) << (*listener)->held_bytes();

  // A head that is not finished yet counts as it grows, not only once it is complete.
  RawClient unfinished((*listener)->port(), 20s);
  ASSERT_TRUE(unfinished.send("GET /size/1 HTTP/1.1\r\nX-Pad: " + std::string(60000, 'p')));
  EXPECT_TRUE(testing::wait_until([&] { return (*listener)->held_bytes() >= 60000; })) << (*listener)->held_bytes();
  unfinished.reset();
  EXPECT_TRUE(testing::wait_until([&] { return (*listener)->held_bytes() == 0; })) << (*listener)->held_bytes();
  (*listener)->stop();
}

// The kernel is asked what a sender's socket delivered only when the listener is over its limit
// of held bytes: under it, a response that its client never reads costs no query however long
// it waits; over it, the sender is looked at.
TEST(HttpListener, AsksTheKernelAboutSendersOnlyOverTheLimit) {
  for (const std::size_t limit : {std::size_t{64} << 20, std::size_t{100000}}) {
    const bool over = limit < 250000;
    SCOPED_TRACE(over ? "over the limit" : "under the limit");
    ListenerOptions options = test_options({.head = 20s, .body = 20s, .write = 20s});
    options.socket_buffer_bytes = 16384;
    options.max_held_bytes = limit;
    options.stalled_after = 100ms;  // a look every 25 ms, were it to look
    auto listener = HttpListener::open("127.0.0.1", 0, std::move(options));
    ASSERT_TRUE(listener.has_value()) << listener.error().message;
    const std::uint64_t before = socket_delivery_queries();
    RawClient never_reads((*listener)->port(), 20s, 4096);
    ASSERT_TRUE(never_reads.send(request("GET /size/250000 HTTP/1.1")));
    auto incoming = (*listener)->receive();
    ASSERT_NE(incoming, nullptr);
    incoming->respond(reply(200, std::string(250000, 'x')));
    incoming.reset();
    if (over) {
      EXPECT_TRUE(testing::wait_until([&] { return socket_delivery_queries() > before; }));
    } else {
      EXPECT_GE((*listener)->held_bytes(), 200000u);  // still sending
      EXPECT_FALSE(testing::wait_until([&] { return socket_delivery_queries() > before; }, 1s))
          << socket_delivery_queries() - before;
    }
    (*listener)->stop();
  }
}

// A burst of large heads makes the connections hold much; once they are gone, the memory goes
// back, and everyday requests after it do not make it go back again.
class GiveBackListenerTest : public ListenerTest {
 protected:
  void SetUp() override {
    ListenerOptions options = test_options(ListenerTimeouts{.head = 20s, .body = 20s, .write = 20s});
    options.give_back = {.high = 400000, .low = 20000, .step = 100u << 20, .least_apart = 0s};
    options.give_memory_back = [this] { ++given_back_; };
    start(std::move(options));
  }
  std::atomic<int> given_back_{0};
};

TEST_F(GiveBackListenerTest, MemoryGoesBackOnceTheConnectionsOfABurstAreGone) {
  std::vector<RawClient> burst;
  for (int i = 0; i < 8; ++i) {
    burst.emplace_back(listener_->port(), 20s);
    ASSERT_TRUE(burst.back().send("GET /size/1 HTTP/1.1\r\nX-Pad: " + std::string(60000, 'p')));
  }
  ASSERT_TRUE(testing::wait_until([&] { return listener_->held_bytes() >= 8 * 60000; })) << listener_->held_bytes();
  EXPECT_EQ(given_back_, 0);  // still held, and no step of freed memory yet
  burst.clear();
  EXPECT_TRUE(testing::wait_until([&] { return given_back_ == 1; })) << given_back_;

  RawClient everyday(listener_->port(), 20s);
  for (int i = 0; i < 50; ++i) expect_still_serving(everyday);
  EXPECT_EQ(given_back_, 1);
}

// A chunked body whose framing goes beyond its bounds is answered at once, before it is held:
// a chunk-size line that never ends (an endless extension), a trailer too wide, a trailer of
// more fields than a head may have. A body within them is read whole.
class ChunkedBodyTest : public ListenerTest {
 protected:
  void SetUp() override { start(test_options(ListenerTimeouts{.head = 20s, .body = 20s, .write = 20s})); }

  static std::string chunked(std::string_view body) {
    return request("POST /echo/100000 HTTP/1.1", {"Transfer-Encoding: chunked"}, body);
  }
};

TEST_F(ChunkedBodyTest, FramingBeyondItsBoundsIsRefusedBeforeItIsHeld) {
  std::string many_fields = "5\r\nhello\r\n0\r\n";
  for (std::size_t i = 0; i <= kMaxHeadFields; ++i) many_fields += "a: b\r\n";
  many_fields += "\r\n";
  const struct {
    std::string name;
    std::string body;
    unsigned status;
    std::string_view error;
  } cases[] = {
      {"an endless extension", "5;" + std::string(1u << 20, 'e'), 400, R"({"error":"bad request"})"},
      {"a wide trailer", "0\r\nX-Wide: " + std::string(20000, 'w') + "\r\n\r\n", 431,
       R"({"error":"request trailer too large"})"},
      {"too many trailer fields", many_fields, 431, R"({"error":"request trailer too large"})"},
  };
  for (const auto& test : cases) {
    RawClient connection(listener_->port(), 20s);
    ASSERT_TRUE(connection.send(chunked(test.body))) << test.name;
    const auto response = connection.read_response();
    ASSERT_TRUE(response.has_value()) << test.name;
    EXPECT_EQ(response->status, test.status) << test.name;
    EXPECT_EQ(response->body, test.error) << test.name;
    EXPECT_TRUE(connection.closed_by_server()) << test.name;
  }
  EXPECT_TRUE(body_errors().empty());  // refused before a worker saw them

  RawClient within(listener_->port(), 20s);
  ASSERT_TRUE(within.send(chunked("5;x=y\r\nhello\r\n6\r\n world\r\n0\r\nA: b\r\n\r\n")));
  const auto response = within.read_response();
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body, "hello world");
  expect_still_serving(within);
}

// Bodies that arrive slowly hold their pieces; once they are gone, the memory goes back as it
// does after a burst of heads.
TEST_F(GiveBackListenerTest, MemoryGoesBackOnceSlowBodiesAreGone) {
  std::vector<RawClient> slow;
  for (int i = 0; i < 8; ++i) {
    slow.emplace_back(listener_->port(), 20s);
    ASSERT_TRUE(slow.back().send(request("POST /echo/200000 HTTP/1.1", {"Content-Length: 200000"}, "{")));
  }
  ASSERT_TRUE(testing::wait_until([&] { return listener_->held_bytes() >= 8 * 65536; })) << listener_->held_bytes();
  EXPECT_EQ(given_back_, 0);
  slow.clear();
  EXPECT_TRUE(testing::wait_until([&] { return given_back_ == 1; })) << given_back_;
}

// Time-outs long enough that a client waiting on them would show.
class PatientListenerTest : public ListenerTest {
 protected:
  static constexpr ListenerTimeouts kLong{.head = 20s, .body = 20s, .write = 20s};
  void SetUp() override {
    ListenerOptions options = test_options(kLong);
    options.max_connections = 6;
    start(std::move(options));
  }
};

TEST_F(PatientListenerTest, StalledBodiesHoldNoWorker) {
  // More stalled bodies than workers: each announces 1000 bytes and sends one.
  std::vector<RawClient> stalled;
  for (int i = 0; i < 4; ++i) {
    stalled.emplace_back(listener_->port());
    ASSERT_TRUE(stalled.back().send(request("POST /echo/1000 HTTP/1.1", {"Content-Length: 1000"}, "{")));
  }
  std::this_thread::sleep_for(100ms);
  const auto start = std::chrono::steady_clock::now();
  RawClient connection = client();
  ASSERT_TRUE(connection.send(request("POST /echo/100 HTTP/1.1", {"Content-Length: 5"}, "hello")));
  const auto response = connection.read_response();
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body, "hello");
  expect_still_serving(connection);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 12s);  // the stalled bodies wait 20 s
  EXPECT_EQ(heads().size(), 2u);                            // none of the stalled requests reached a worker
}

TEST_F(PatientListenerTest, TurnsAwayConnectionsBeyondTheCapAtOnce) {
  std::vector<RawClient> held;
  for (int i = 0; i < 6; ++i) {
    RawClient& connection = held.emplace_back(listener_->port());
    expect_still_serving(connection);  // accepted and kept alive
  }
  const auto start = std::chrono::steady_clock::now();
  RawClient extra = client();
  extra.send(request("GET /size/1 HTTP/1.1"));
  // Either the refusal is read before the close, or the close came first.
  if (const auto response = extra.read_response()) {
    EXPECT_EQ(response->status, 503u);
    EXPECT_EQ(response->body, R"({"error":"too many connections; try again shortly"})");
  }
  EXPECT_TRUE(extra.closed_by_server());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 12s);  // not the 20 s head time-out

  held.pop_back();  // one leaves: a new connection is served again
  EXPECT_TRUE(testing::wait_until([&] {
    RawClient next = client();
    return next.send(request("GET /size/2 HTTP/1.1")) && next.read_response().value_or(RawResponse{}).body == "xx";
  }));
}

// The budget counts the body pieces and all that the connections reading a body hold beside
// them (their buffers, their heads): a few kilobytes each here.
TEST(HttpListener, BodiesHeldAtOnceStayWithinTheBudget) {
  ListenerOptions options = test_options({.head = 20s, .body = 20s, .write = 20s});
  options.max_body_bytes = 110000;
  auto listener = HttpListener::open("127.0.0.1", 0, std::move(options));
  ASSERT_TRUE(listener.has_value());
  std::thread worker([&] {
    while (auto incoming = (*listener)->receive())
      incoming->respond(reply(200, incoming->read_body(100000).value_or("?")));
  });
  const auto post = [](std::size_t size) {
    return request("POST /echo/100000 HTTP/1.1", {"Content-Length: " + std::to_string(size)}, std::string(size, 'b'));
  };
  {
    RawClient slow((*listener)->port());  // holds 60000 bytes of the budget and sends one
    ASSERT_TRUE(slow.send(request("POST /echo/100000 HTTP/1.1", {"Content-Length: 60000"}, "{")));
    ASSERT_TRUE(testing::wait_until([&] { return (*listener)->held_bytes() >= 60000; }));

    RawClient over((*listener)->port());
    ASSERT_TRUE(over.send(post(60000)));
    const auto refused = over.read_response();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->status, 503u);
    EXPECT_EQ(refused->body, R"({"error":"the server is busy; try again shortly"})");
    EXPECT_TRUE(over.closed_by_server());

    RawClient within((*listener)->port());
    ASSERT_TRUE(within.send(post(10000)));
    EXPECT_EQ(within.read_response().value_or(RawResponse{}).body, std::string(10000, 'b'));
  }
  // The slow client has gone: its share is free again.
  EXPECT_TRUE(testing::wait_until([&] {
    RawClient again((*listener)->port());
    return again.send(post(85000)) && again.read_response().value_or(RawResponse{}).body == std::string(85000, 'b');
  }));
  (*listener)->stop();
  worker.join();
}

TEST(HttpListener, StopWakesEveryReceiver) {
  auto listener = HttpListener::open("127.0.0.1", 0, test_options());
  ASSERT_TRUE(listener.has_value());
  std::vector<std::thread> receivers;
  std::atomic<int> woken = 0;
  for (int i = 0; i < 3; ++i)
    receivers.emplace_back([&] {
      if ((*listener)->receive() == nullptr) ++woken;
    });
  std::this_thread::sleep_for(100ms);
  (*listener)->stop();
  for (auto& r : receivers) r.join();
  EXPECT_EQ(woken, 3);
  EXPECT_EQ((*listener)->receive(), nullptr);
  EXPECT_TRUE(HttpListener::open("127.0.0.1", (*listener)->port()).has_value());  // the port is free again
}

TEST(HttpListener, AnswersARequestAfterTheListenerIsGone) {
  auto listener = HttpListener::open("127.0.0.1", 0, test_options());
  ASSERT_TRUE(listener.has_value());
  RawClient connection((*listener)->port());
  ASSERT_TRUE(connection.send(request("GET / HTTP/1.1")));
  auto incoming = (*listener)->receive();
  ASSERT_NE(incoming, nullptr);
  listener->reset();
  incoming->respond(reply(200, "late"));
  const auto response = connection.read_response();
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body, "late");
  EXPECT_EQ(response->header("Connection"), "close");  // stopped: nothing more will be read
}

TEST(HttpListener, RefusesAPortThatIsAlreadyHeld) {
  auto first = HttpListener::open("127.0.0.1", 0);
  ASSERT_TRUE(first.has_value());
  const auto second = HttpListener::open("127.0.0.1", (*first)->port());
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().message, "Address already in use (os error 98)");
}

TEST(HttpListener, OpensOnAHostNameAndAnIpv6Literal) {
  auto by_name = HttpListener::open("localhost", 0);
  ASSERT_TRUE(by_name.has_value()) << by_name.error().message;
  EXPECT_NE((*by_name)->port(), 0);

  auto ipv6 = HttpListener::open("[::1]", 0);
  if (!ipv6 && (ipv6.error().message.ends_with("(os error 99)") || ipv6.error().message.ends_with("(os error 97)")))
    GTEST_SKIP() << "no IPv6 loopback here: " << ipv6.error().message;
  ASSERT_TRUE(ipv6.has_value()) << ipv6.error().message;
  const auto again = HttpListener::open("::1", (*ipv6)->port());
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message, "Address already in use (os error 98)");
}

}  // namespace
}  // namespace tolvaran
