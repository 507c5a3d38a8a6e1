/*
 * One thread accepts connections and gives each to a worker thread, which reads a single request
 * head, counts its path, copies the scripted reply and writes from that copy before closing. One
 * mutex guards the scripts, the counts, the last user agent and the stop flag. A condition
 * variable ends the scripted waits early when the publisher is dropped. A reply has to be set
 * before its path is requested, or the client gets a 404.
 */
#pragma once
// A publisher served by the test on 127.0.0.1 over plain HTTP: each path answers with a
// scripted reply (status, headers, body, optionally cut short or stalled), and requests are
// counted per path. It stops by itself when dropped.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <fmt/format.h>

namespace tolvaran::testing {

// The setters return the object itself, so a reply can be built in one expression and passed to
// `set`, which takes its own copy.
struct Reply {
  explicit Reply(std::string text = {}, int code = 200) : body(std::move(text)), status(code) {}
  Reply& header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  // Content-Length still names the full body: with 100 bytes and a cut at 40, the client is
  // promised 100 and gets 40.
  Reply& cut(std::size_t bytes) {
    cut_after = bytes;
    return *this;
  }
  Reply& stalled() {
    stall = true;
    return *this;
  }
  Reply& paused(std::chrono::milliseconds time) {
    pause = time;
    return *this;
  }
  Reply& trickled(std::chrono::milliseconds every) {
    trickle = every;
    return *this;
  }
  // The client can then tell the body's end only by the closed connection.
  Reply& without_length() {
    send_length = false;
    return *this;
  }

  std::string body;
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Length
  bool send_length = true;
  std::optional<std::size_t> cut_after;  // close the connection after this many body bytes
  bool stall = false;                    // send the head, then nothing until the publisher stops
  std::chrono::milliseconds pause{0};    // wait this long before answering
  std::chrono::milliseconds trickle{0};  // send the body a byte at a time, this far apart
};

class TestPublisher {
 public:
  // Port 0 lets the system pick a free port. The acceptor already listens when the constructor
  // returns, so a client may connect before `serve` first accepts.
  TestPublisher() : acceptor_(context_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    port_ = acceptor_.local_endpoint().port();
    thread_ = std::thread([this] { serve(); });
  }
  ~TestPublisher() {
    {
      // Set under the lock, so that a worker cannot check the flag, miss the notification and then
      // sleep its full time.
      std::lock_guard lock(lock_);
      stopping_ = true;
    }
    stop_.notify_all();
    boost::system::error_code ignored;
    boost::asio::ip::tcp::socket wake(context_);  // a blocked accept returns for this one
    wake.connect({boost::asio::ip::make_address("127.0.0.1"), port_}, ignored);
    // Joined before the workers: only this thread adds to `workers_`, so the list is final when
    // the loop below walks it without the lock.
    thread_.join();
    acceptor_.close(ignored);
    for (std::thread& worker : workers_) worker.join();
  }

  std::string url(const std::string& path) const { return fmt::format("http://127.0.0.1:{}{}", port_, path); }
  std::uint16_t port() const { return port_; }

  void set(const std::string& path, Reply reply) {
    std::lock_guard lock(lock_);
    replies_[path] = std::move(reply);
  }
  void redirect(const std::string& path, const std::string& location) {
    set(path, Reply("moved", 302).header("Location", location));
  }
  int requests(const std::string& path) {
    std::lock_guard lock(lock_);
    // A path never asked for is entered here with 0.
    return counts_[path];
  }
  std::string last_user_agent() {
    std::lock_guard lock(lock_);
    return user_agent_;
  }

 private:
  void serve() {
    for (;;) {
      auto socket = std::make_shared<boost::asio::ip::tcp::socket>(context_);
      boost::system::error_code error;
      acceptor_.accept(*socket, error);
      if (error) return;
      std::lock_guard lock(lock_);
      if (stopping_) return;
      workers_.emplace_back([this, socket] { answer(*socket); });
    }
  }

  void answer(boost::asio::ip::tcp::socket& socket) {
    boost::asio::streambuf buffer;
    boost::system::error_code error;
    boost::asio::read_until(socket, buffer, "\r\n\r\n", error);
    if (error) return;
    const std::string head(boost::asio::buffers_begin(buffer.data()), boost::asio::buffers_end(buffer.data()));
    const std::size_t path_start = head.find(' ') + 1;
    // For "GET /program HTTP/1.1" the path starts at 4 and the next space is at 12, which gives
    // the 8 characters "/program".
    const std::string path = head.substr(path_start, head.find(' ', path_start) - path_start);
    Reply reply("not here", 404);
    {
      std::lock_guard lock(lock_);
      ++counts_[path];
      const std::size_t agent = head.find("User-Agent: ");
      // 12 is the length of "User-Agent: ". A request without that exact spelling leaves the
      // earlier value.
      if (agent != std::string::npos) user_agent_ = head.substr(agent + 12, head.find("\r\n", agent) - agent - 12);
      if (const auto found = replies_.find(path); found != replies_.end()) reply = found->second;
    }
    // The request is already counted, so a test can see it while the answer is held back.
    if (reply.pause.count() > 0) wait_for(reply.pause);
    std::string out = fmt::format("HTTP/1.1 {} Reason\r\nConnection: close\r\n", reply.status);
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    if (reply.send_length) out += fmt::format("Content-Length: {}\r\n", reply.body.size());
    out += "\r\n";
    const std::string body = reply.body.substr(0, reply.cut_after.value_or(reply.body.size()));
    if (!reply.stall && reply.trickle.count() == 0) out += body;
    boost::asio::write(socket, boost::asio::buffer(out), error);
    if (reply.trickle.count() > 0)
      for (std::size_t i = 0; i < body.size() && !error && !stopping(); ++i) {
        wait_for(reply.trickle);
        boost::asio::write(socket, boost::asio::buffer(body.data() + i, 1), error);
      }
    // Keeps the connection open without sending; dropping the publisher ends the wait sooner.
    if (reply.stall) wait_for(std::chrono::minutes(10));
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, error);
    socket.close(error);
  }

  bool stopping() {
    // Takes the lock itself, so it must not be called with `lock_` held.
    std::lock_guard lock(lock_);
    return stopping_;
  }

  // Sleeps until the time has passed or the publisher stops.
  void wait_for(std::chrono::milliseconds time) {
    std::unique_lock lock(lock_);
    // The lock is released during the sleep, so other workers go on; if the publisher is already
    // stopping, this returns at once.
    stop_.wait_for(lock, time, [this] { return stopping_; });
  }

  // Declared before the acceptor, which is built on it and must be destroyed first.
  boost::asio::io_context context_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::vector<std::thread> workers_;
  std::mutex lock_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::map<std::string, Reply> replies_;
  std::map<std::string, int> counts_;
  std::string user_agent_;
};

}  // namespace tolvaran::testing
