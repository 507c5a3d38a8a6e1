#pragma once
// A publisher that answers every request with one reply over https on 127.0.0.1, with the
// certificate of the test build's own authority. It stops by itself when dropped.
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <fmt/format.h>

namespace tolvaran::testing {

class TlsPublisher {
 public:
  // `head_lines`: status line and headers after "HTTP/1.1 ", each ending in "\r\n". Without
  // `own_name`, the publisher shows the authority's certificate, which names no host.
  TlsPublisher(std::string head_lines, std::string body, bool own_name = true)
      : ssl_(boost::asio::ssl::context::tls_server),
        acceptor_(context_, {boost::asio::ip::make_address("127.0.0.1"), 0}),
        head_lines_(std::move(head_lines)),
        body_(std::move(body)) {
    const std::string files = std::string(TOLVARAN_TEST_TLS_DIR) + (own_name ? "/server" : "/authority");
    ssl_.use_certificate_chain_file(files + ".crt");
    ssl_.use_private_key_file(files + ".key", boost::asio::ssl::context::pem);
    port_ = acceptor_.local_endpoint().port();
    thread_ = std::thread([this] { serve(); });
  }
  ~TlsPublisher() {
    stopping_ = true;
    boost::system::error_code ignored;
    boost::asio::ip::tcp::socket wake(context_);
    wake.connect({boost::asio::ip::make_address("127.0.0.1"), port_}, ignored);
    thread_.join();
  }

  std::string url(const std::string& host, const std::string& path) const {
    return fmt::format("https://{}:{}{}", host, port_, path);
  }

 private:
  void serve() {
    for (;;) {
      boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream(context_, ssl_);
      boost::system::error_code error;
      acceptor_.accept(stream.next_layer(), error);
      if (error || stopping_) return;
      stream.handshake(boost::asio::ssl::stream_base::server, error);
      if (error) continue;  // a client that refused the certificate
      boost::asio::streambuf buffer;
      boost::asio::read_until(stream, buffer, "\r\n\r\n", error);
      if (error) continue;
      const std::string out = fmt::format("HTTP/1.1 {}Connection: close\r\nContent-Length: {}\r\n\r\n{}", head_lines_,
                                          body_.size(), body_);
      boost::asio::write(stream, boost::asio::buffer(out), error);
      stream.shutdown(error);
    }
  }

  boost::asio::io_context context_;
  boost::asio::ssl::context ssl_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::string head_lines_;
  std::string body_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace tolvaran::testing
