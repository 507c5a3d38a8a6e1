// Fetching manifests from a publisher on loopback: every failure text, redirects, limits.
#include "src/updates/manifest.h"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/support/sanitizer_slowdown.h"
#include "tests/updates/test_publisher.h"

namespace tolvaran::testing {
namespace {

using namespace std::chrono_literals;

// Returns the parsed document printed again without extra whitespace, so a body padded with spaces
// compares as its bare value; a failure becomes its text behind "error: ".
std::string fetch_text(const std::string& address, const HttpsTimeouts& timeouts = manifest_timeouts()) {
  const auto fetched = fetch_manifest(address, timeouts);
  return fetched ? fetched->json().dump() : "error: " + fetched.error().message;
}

TEST(FetchManifest, BodiesAndStatuses) {
  TestPublisher publisher;
  // Two brackets and kMaxManifestBytes - 2 spaces make a valid empty array of exactly the largest
  // size allowed. The "/over" body adds one space and is still valid JSON, so size alone can
  // refuse it.
  const std::string exact = "[" + std::string(kMaxManifestBytes - 2, ' ') + "]";
  publisher.set("/exact", Reply(exact));
  publisher.set("/over", Reply(exact + " "));
  publisher.set("/array", Reply("[]"));
  publisher.set("/null", Reply("null"));
  publisher.set("/junk", Reply("{} x"));
  // The brackets are balanced and take only 200 bytes, so neither syntax nor size is at issue,
  // just the 100 levels against a limit of 64.
  publisher.set("/deep", Reply(std::string(100, '[') + std::string(100, ']')));
  publisher.set("/gone", Reply("{}", 410));
  // Only the five bytes {"lat arrive. The expected text is that of a failed read, not the one for
  // invalid JSON.
  publisher.set("/cut", Reply(R"({"latest":"1.0.0"})").cut(5));
  publisher.set("/ok", Reply(R"({"latest":"1.0.0"})"));

  const struct {
    const char* path;
    std::string result;
  } cases[] = {
      {"/exact", "[]"},
      {"/over", "error: The update file is too large to be a manifest."},
      {"/array", "[]"},
      {"/null", "null"},
      {"/junk", "error: The update file is not valid JSON."},
      {"/deep", "error: The update file is too large to be a manifest: the document nests deeper than 64 levels."},
      {"/missing", "error: Nothing is published at the update address yet."},
      {"/gone", "error: The update server answered with an error (HTTP 410)."},
      {"/cut", "error: The update file could not be read."},
      {"/ok", R"({"latest":"1.0.0"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(fetch_text(publisher.url(c.path)), c.result) << c.path;
  EXPECT_EQ(publisher.last_user_agent(), "Tolvaran/0.5.4");
}

// A 1 MB manifest of 115,000 keys once held the check thread for 19 s; a real one of a thousand
// modules stays well within the limits.
TEST(ParseManifestBody, RefusesOutsizedObjectsQuicklyAndReadsLargeLists) {
  // Each member takes nine bytes with its comma, as in ,"0000":0, so 115,000 of them come to
  // 1,035,001 bytes with the braces.
  std::string keys = "{";
  for (int i = 0; i < 115'000; ++i) {  // keys of four base-36 digits, to fit 1 MB
    keys += i ? ",\"" : "\"";
    // Digits are written lowest first: 37 becomes "1100". Four digits give 1,679,616 combinations,
    // so all keys differ and none can merge with another and lower the member count.
    for (int digit = 0, rest = i; digit < 4; ++digit, rest /= 36) keys += "0123456789abcdefghijklmnopqrstuvwxyz"[rest % 36];
    keys += "\":0";
  }
  keys += "}";
  // A larger body would be refused for its size, and the limit on members would go untested.
  ASSERT_LE(keys.size(), kMaxManifestBytes);
  // std::clock counts processor time, not elapsed time, so waiting for a turn on a busy machine
  // does not use up the allowance of 0.1 s, which is scaled for sanitizer builds.
  const std::clock_t start = std::clock();
  const auto refused = parse_manifest_body(keys);
  EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 0.1 * kSanitizerSlowdown);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message,
            "The update file is too large to be a manifest: an object has more than 1000 members.");

  // The limit of 1000 members is for a single object. Here the thousand entries sit in an array
  // and each object has just six members, so the list is accepted.
  std::string modules = R"({"modules":[)";
  for (int i = 0; i < 1'000; ++i)
    modules += (i ? "," : "") + std::string(R"({"slug":"m)") + std::to_string(i) +
               R"(","name":"M","version":"1.0","url":"https://example.com/m.qem","size_bytes":1,"facts":2})";
  modules += "]}";
  const auto read = parse_manifest_body(modules);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(manifest_module_list(*read)->size(), 1'000u);
}

TEST(FetchManifest, AddressesAreCheckedBeforeAnyRequest) {
  TestPublisher publisher;
  EXPECT_EQ(fetch_text("ftp://127.0.0.1/x"), "error: The update address is not an http(s) address.");
  EXPECT_EQ(fetch_text("http://example.org/versions.json"),
            "error: The update address is not a secure (https) address.");
  EXPECT_EQ(fetch_text(fmt::format("http://localhost@127.0.0.2:{}/x", publisher.port())),
            "error: The update address is not a secure (https) address.");
  EXPECT_EQ(publisher.requests("/x"), 0);
}

TEST(FetchManifest, RedirectsAreFollowedTwiceAndCheckedHopByHop) {
  TestPublisher publisher;
  publisher.set("/m.json", Reply(R"({"latest":"2.0.0"})"));
  publisher.redirect("/r1", publisher.url("/r2"));
  publisher.redirect("/r2", "/m.json");  // relative targets are resolved against the hop
  // This chain needs three redirects to reach the manifest (/r1, /r2, /m.json), one more than the
  // limit.
  publisher.redirect("/r3", publisher.url("/r1"));
  publisher.redirect("/to-404", publisher.url("/nothing"));
  publisher.redirect("/elsewhere", "http://example.org/m.json");
  // The target is this same publisher and a manifest that exists, so the user name in the address
  // is the only thing that sets it apart from a redirect that is followed.
  publisher.redirect("/userinfo", fmt::format("http://user@127.0.0.1:{}/m.json", publisher.port()));

  EXPECT_EQ(fetch_text(publisher.url("/r1")), R"({"latest":"2.0.0"})");
  EXPECT_EQ(fetch_text(publisher.url("/r3")), "error: The update server could not be reached (offline?).");
  EXPECT_EQ(fetch_text(publisher.url("/to-404")), "error: Nothing is published at the update address yet.");
  EXPECT_EQ(fetch_text(publisher.url("/elsewhere")), "error: The update server could not be reached (offline?).");
  EXPECT_EQ(fetch_text(publisher.url("/userinfo")), "error: The update server could not be reached (offline?).");
  // One request, from "/r1": the chain from "/r3" stops short of the manifest, and "/userinfo" is
  // refused before its target is asked.
  EXPECT_EQ(publisher.requests("/m.json"), 1);
}

TEST(FetchManifest, UnreachableAndStalledServersEndWithinTheirTimeOuts) {
  // The port comes from a publisher that is destroyed at the end of the inner block, so nothing of
  // this test listens on it any more when the fetch below tries it.
  std::uint16_t closed_port = 0;
  {
    TestPublisher gone;
    closed_port = gone.port();
  }
  EXPECT_EQ(fetch_text(fmt::format("http://127.0.0.1:{}/m.json", closed_port)),
            "error: The update server could not be reached (offline?).");

  TestPublisher publisher;
  publisher.set("/head-only", Reply("{}").stalled());
  publisher.set("/late", Reply("{}").paused(5s));
  // The overall limit of 400 ms covers both replies. Where it strikes decides the text: a body
  // that never follows its headers "could not be read", while a reply that has not begun counts as
  // a server not reached.
  const HttpsTimeouts short_limits{.connect = 500ms, .overall = 400ms, .silence = {}};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(fetch_text(publisher.url("/head-only"), short_limits), "error: The update file could not be read.");
  EXPECT_EQ(fetch_text(publisher.url("/late"), short_limits), "error: The update server could not be reached (offline?).");
  // The bound is shorter than the 5 s pause of "/late", so it fails if the client waits for the
  // reply instead of giving up.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(ManifestEntries, ProgramPlatformAndModuleList) {
  using Json = nlohmann::ordered_json;
  // The module list holds a plain number on purpose: finding the list checks only that it is an
  // array, not what its entries are. The platform lookup below relies on the "linux" key, the only
  // platform given.
  const Json nested = Json::parse(R"({"program":{"platforms":{"linux":{"latest":"1"}}},"modules":[1]})");
  EXPECT_EQ(manifest_program_entry(nested), nested["program"]);
  ASSERT_NE(manifest_platform_entry(manifest_program_entry(nested)), nullptr);
  EXPECT_EQ(manifest_module_list(nested)->size(), 1u);
  const Json flat = Json::parse(R"({"program":"x","modules":{}})");
  // "program" is a string here, not an object, so the document itself serves as the program entry.
  // Comparing addresses shows that a reference to it is returned, not a copy.
  EXPECT_EQ(&manifest_program_entry(flat), &flat);
  EXPECT_EQ(manifest_platform_entry(flat), nullptr);
  EXPECT_EQ(manifest_module_list(flat), nullptr);
  const Json array = Json::array();
  // A document that is itself an array is taken as the module list. The result points into the
  // argument, which has to outlive it.
  EXPECT_EQ(manifest_module_list(array), &array);
}

}  // namespace
}  // namespace tolvaran::testing
