// The update client over https with the test build's own authority: the certificate is
// checked against the compiled-in roots, and a redirect never goes from https to http.
#include <gtest/gtest.h>

#include "src/updates/file_download.h"
#include "src/updates/manifest.h"
#include "tests/support/temp_folder.h"
#include "tests/updates/test_publisher.h"
#include "tests/updates/tls_publisher.h"

namespace tolvaran::testing {
namespace {

// Errors carry a prefix, so a failure text cannot be mistaken for a manifest in the comparisons
// below.
std::string fetch_text(const std::string& address) {
  const auto fetched = fetch_manifest(address);
  return fetched ? fetched->json().dump() : "error: " + fetched.error().message;
}

TEST(Https, ManifestFromAPublisherWithATrustedCertificate) {
  TlsPublisher publisher("200 OK\r\n", R"({"latest":"1.0.0"})");
  // The same server is asked by IP address and by host name, and the certificate has to be valid
  // for both.
  EXPECT_EQ(fetch_text(publisher.url("127.0.0.1", "/m.json")), R"({"latest":"1.0.0"})");
  EXPECT_EQ(fetch_text(publisher.url("localhost", "/m.json")), R"({"latest":"1.0.0"})");
}

TEST(Https, CertificateForAnotherNameIsRefused) {
  // The reply is the one that succeeds in the test above, so the certificate alone accounts for
  // the refusal.
  TlsPublisher publisher("200 OK\r\n", R"({"latest":"1.0.0"})", false);
  EXPECT_EQ(fetch_text(publisher.url("127.0.0.1", "/m.json")), "error: The update server could not be reached (offline?).");
}

TEST(Https, NeverRedirectedToPlainHttp) {
  TestPublisher plain;
  plain.set("/m.json", Reply(R"({"latest":"1.0.0"})"));
  TlsPublisher publisher(fmt::format("302 Found\r\nLocation: {}\r\n", plain.url("/m.json")), "moved");
  EXPECT_EQ(fetch_text(publisher.url("127.0.0.1", "/m.json")), "error: The update server could not be reached (offline?).");
  // The plain server holds a valid manifest and would have answered. A count of zero shows that
  // the redirect was dropped before any request was made to it.
  EXPECT_EQ(plain.requests("/m.json"), 0);
}

class HttpsDownloadTest : public TempFolderTest {};

TEST_F(HttpsDownloadTest, FileOverHttps) {
  TlsPublisher publisher("200 OK\r\n", "module bytes");
  // The listed size of 12 is the exact length of "module bytes", well under the maximum of 100.
  const auto written = download_file(publisher.url("localhost", "/m.qem"), folder_ / "m.part", 12, 100, [](auto, auto) {});
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(*written, 12u);
}

}  // namespace
}  // namespace tolvaran::testing
