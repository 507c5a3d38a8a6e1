/*
 * Tests http_get() against real listeners on the loopback address: a normal answer, an error
 * status, the size limit, the time limit, a refused connection and a scheme other than HTTP. The
 * fixture answers from a worker thread while the test thread makes the blocking call. An outcome
 * is either a status with a body or an error whose message names the address.
 */
#include "src/serve/http/http_client.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "src/serve/http/http_listener.h"
#include "tests/serve/http/raw_client.h"

namespace tolvaran {
namespace {

using namespace std::chrono_literals;

using testing::reply;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A listener whose one worker answers "/modules" with a short body, "/big" with 40,000 bytes
// (sent chunked) and anything else with 404.
class HttpGetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port, which url() reads back from the listener.
    auto opened = HttpListener::open("127.0.0.1", 0);
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    listener_ = *opened;
    worker_ = std::thread([this] {
      // The loop ends when receive() gives nothing, which is what stopping the listener brings
      // about.
      while (auto incoming = listener_->receive()) {
        const std::string_view path = target_path(incoming->head().target);
        if (path == "/modules")
          incoming->respond(reply(200, R"({"app_version":"1.0"})"));
        else if (path == "/big")
          incoming->respond(reply(200, std::string(40000, 'b')));
        else
          incoming->respond(reply(404, "not found"));
      }
    });
  }
  void TearDown() override {
    // Stopping has to come first: the worker would otherwise stay in receive() and join() would
    // never return.
    listener_->stop();
    worker_.join();
  }
  std::string url(std::string_view path) const { return fmt::format("http://127.0.0.1:{}{}", listener_->port(), path); }

  std::shared_ptr<HttpListener> listener_;
  std::thread worker_;
};

TEST_F(HttpGetTest, GivesStatusAndBody) {
  const auto found = http_get(url("/modules"), 3s, 1000);
  ASSERT_TRUE(found.has_value()) << found.error().message;
  EXPECT_EQ(found->status, 200);
  EXPECT_EQ(found->body, R"({"app_version":"1.0"})");

  const auto missing = http_get(url("/nothing"), 3s, 1000);
  ASSERT_TRUE(missing.has_value());  // an error status is an answer, not a failure
  EXPECT_EQ(missing->status, 404);
}

TEST_F(HttpGetTest, RefusesABodyOverTheLimit) {
  // The limit is inclusive: 40,000 bytes pass at 40,000 and fail at 39,999. On failure no
  // shortened body is handed out.
  const auto exact = http_get(url("/big"), 3s, 40000);
  ASSERT_TRUE(exact.has_value()) << exact.error().message;
  EXPECT_EQ(exact->body, std::string(40000, 'b'));

  const auto over = http_get(url("/big"), 3s, 39999);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().message, fmt::format("GET {} failed: the answer is longer than 39999 bytes.", url("/big")));
}

TEST(HttpGet, GivesUpOnAServerThatNeverAnswers) {
  auto silent = HttpListener::open("127.0.0.1", 0);  // nobody receives: heads wait forever
  ASSERT_TRUE(silent.has_value());
  const std::string address = fmt::format("http://127.0.0.1:{}/api/modules", (*silent)->port());
  const auto start = std::chrono::steady_clock::now();
  const auto result = http_get(address, 300ms, 1000);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, fmt::format("GET {} failed: no complete answer within 300 ms.", address));
  // The lower bound is a little under the 300 ms asked for, to allow for timer differences; the
  // upper one shows that the given limit ended the wait.
  EXPECT_GE(elapsed, 250ms);
  EXPECT_LT(elapsed, 2s);
}

TEST(HttpGet, FailsOnRefusedConnectionsAndOtherSchemes) {
  std::uint16_t port = 0;
  {
    // Opened just to learn a port number. The listener goes away at the end of the block, so
    // nothing accepts connections there afterwards.
    auto closed = HttpListener::open("127.0.0.1", 0);
    ASSERT_TRUE(closed.has_value());
    port = (*closed)->port();
  }
  const std::string address = fmt::format("http://127.0.0.1:{}/", port);
  const auto refused = http_get(address, 3s, 1000);
  ASSERT_FALSE(refused.has_value());
  // Only the start is compared, since the reason after it comes from the layer below.
  EXPECT_THAT(refused.error().message, StartsWith(fmt::format("GET {} failed: ", address)));

  // A file address must fail by its scheme, before any local file is read.
  const auto file = http_get("file:///etc/hostname", 3s, 1000);
  ASSERT_FALSE(file.has_value());
  EXPECT_THAT(file.error().message, HasSubstr("\"file\" not supported"));
}

}  // namespace
}  // namespace tolvaran
