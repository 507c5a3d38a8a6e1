/*
 * Checks the functions that judge a request by its Host, Origin, Content-Type and Sec-Fetch-Site
 * headers or by its peer address. Each takes plain values and returns a bool, so no test needs a
 * connection or shares state with another.
 */
#include "src/serve/request_gates.h"

#include <gtest/gtest.h>

namespace tolvaran {
namespace {

// Gives a braced list one definite type and keeps its order, which matters where a header name
// occurs twice.
std::vector<HttpHeader> headers(std::initializer_list<HttpHeader> list) { return list; }

TEST(IsLocalHost, HostPartRules) {
  struct Case {
    const char* host;
    bool passes;
  };
  // Port, letter case and outer spaces are ignored. IPv6 needs its opening bracket, though not the
  // closing one. An IPv4 address needs four parts up to 255 without leading zeros; a second "::",
  // a ninth group or a zone fails.
  const Case cases[] = {
      {"127.0.0.1:8080", true},  {"localhost", true},     {"LocalHost:8080", true},  {"192.168.1.20:8080", true},
      {"[::1]:8080", true},      {"[::1", true},          {"  localhost:1  ", true}, {"[::ffff:10.0.0.1]:80", true},
      {"myhost:8080", false},    {"", false},             {"::1", false},            {"127.0.0.01:8080", false},
      {"256.1.1.1", false},      {"1.2.3", false},        {"[1::2::3]", false},      {"[fe80::1%eth0]", false},
      {"evil.example:80", false}, {"[1:2:3:4:5:6:7:8:9]", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_local_host(headers({{"Host", c.host}})), c.passes) << "Host: " << c.host;
  // A request without a Host header fails.
  EXPECT_FALSE(is_local_host({}));
}

TEST(IsLocalHost, OriginMustBeThisPage) {
  // Scheme, host and port must all match; only letter case may differ, in names and values.
  EXPECT_TRUE(is_local_host(headers({{"host", "localhost:8080"}, {"origin", "http://LOCALHOST:8080"}})));
  EXPECT_FALSE(is_local_host(headers({{"Host", "localhost:8080"}, {"Origin", "http://localhost:8081"}})));
  EXPECT_FALSE(is_local_host(headers({{"Host", "localhost:8080"}, {"Origin", "https://localhost:8080"}})));
  EXPECT_FALSE(is_local_host(headers({{"Host", "localhost:8080"}, {"Origin", "null"}})));
}

TEST(IsJsonRequest, FirstContentTypeDecides) {
  EXPECT_TRUE(is_json_request(headers({{"Content-Type", "Application/JSON; charset=utf-8"}})));
  // A later JSON header does not make up for the first one.
  EXPECT_FALSE(is_json_request(headers({{"Content-Type", "text/plain"}, {"Content-Type", "application/json"}})));
  EXPECT_FALSE(is_json_request(headers({{"Content-Type", ""}})));
  EXPECT_FALSE(is_json_request({}));
}

TEST(StateChangingChecks, PeerAndSite) {
  // All of 127.x.x.x counts, also when mapped into IPv6; private network addresses do not.
  for (const char* peer : {"127.0.0.1", "127.10.0.3", "::1", "::ffff:127.0.0.1"}) EXPECT_TRUE(is_loopback_peer(peer)) << peer;
  for (const char* peer : {"192.168.1.2", "::2", "::ffff:10.0.0.1", "", "127.0.0"}) EXPECT_FALSE(is_loopback_peer(peer)) << peer;

  // Both headers may be absent, but one that is present must agree: even "same-site" fails.
  EXPECT_TRUE(is_same_site_request(headers({{"Host", "127.0.0.1:8080"}})));
  EXPECT_TRUE(is_same_site_request(
      headers({{"Host", "127.0.0.1:8080"}, {"Origin", "http://127.0.0.1:8080"}, {"Sec-Fetch-Site", "same-origin"}})));
  EXPECT_FALSE(is_same_site_request(headers({{"Host", "127.0.0.1:8080"}, {"Sec-Fetch-Site", "cross-site"}})));
  EXPECT_FALSE(is_same_site_request(headers({{"Host", "127.0.0.1:8080"}, {"Sec-Fetch-Site", "same-site"}})));
  EXPECT_FALSE(is_same_site_request(headers({{"Host", "127.0.0.1:8080"}, {"Origin", "http://evil.example"}})));
}

}  // namespace
}  // namespace tolvaran
