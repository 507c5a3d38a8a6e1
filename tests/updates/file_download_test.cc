// Downloads from a publisher on loopback: sizes, failures, redirects and what stays on disk.
#include "src/updates/file_download.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tests/updates/test_publisher.h"

namespace tolvaran::testing {
namespace {

using namespace std::chrono_literals;

// One loopback publisher and one target name serve every download in a test. Each call to
// download() starts by clearing the target and the reports, so the rows of a table do not see what
// the row before them left behind.
class FileDownloadTest : public TempFolderTest {
 protected:
  // The result as text, with the size of the target afterwards (-1 when absent).
  std::string download(const std::string& address, std::uint64_t listed, std::uint64_t maximum = kMaxModuleDownloadBytes,
                       const DownloadLimits& limits = {}) {
    const auto target = folder_ / "file.part";
    // A name that is already taken is refused with "File exists", so the file left by the previous
    // call has to go first or the next case would fail for the wrong reason.
    std::filesystem::remove(target);
    reports_.clear();
    const auto result = download_file(
        address, target, listed, maximum,
        [this](std::uint64_t received, std::uint64_t expected) { reports_.emplace_back(received, expected); }, limits);
    std::error_code error;
    // The overload with an error code does not throw for an absent file, which is shown as "none".
    // That keeps it apart from a file that was created but stayed empty, shown as "0".
    const auto size = std::filesystem::file_size(target, error);
    const std::string on_disk = error ? "none" : std::to_string(size);
    // The part before the slash is the byte count on success and the error text on failure, so one
    // string comparison covers both the outcome and the disk.
    return (result ? std::to_string(*result) : result.error().message) + " / " + on_disk;
  }

  TestPublisher publisher_;
  // Pairs of bytes received and bytes expected, in the order they were reported during the latest
  // download.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reports_;
};

TEST_F(FileDownloadTest, SizesAndFailures) {
  const std::string body(1000, 'x');
  publisher_.set("/f", Reply(body));
  publisher_.set("/short", Reply(std::string(999, 'x')));
  // With no length announced, an oversized body shows itself only while it arrives. The cases
  // below therefore expect its 150 bytes on disk next to the error, where a refusal by length
  // header leaves "none".
  publisher_.set("/unlisted", Reply(std::string(150, 'x')).without_length());
  publisher_.set("/cut", Reply(body).cut(500));
  // No length is announced here either, so the case lists 1000 to give the 500 bytes that arrive
  // something to fall short of.
  publisher_.set("/cut-unlisted", Reply(body).without_length().cut(500));
  publisher_.set("/empty", Reply(""));
  publisher_.set("/broken", Reply("no", 500));

  // A listed size of 0 stands for a publisher that lists none. The maximum holds even against a
  // matching listed size: "/f" with 1000 listed and a maximum of 999 is refused before a file
  // exists. Failures in the middle of a body leave the partial file in place, as the two "/cut"
  // rows show with 500.
  const struct {
    const char* path;
    std::uint64_t listed;
    std::uint64_t maximum;
    std::string result;
  } cases[] = {
      {"/f", 1000, kMaxModuleDownloadBytes, "1000 / 1000"},
      {"/f", 0, kMaxModuleDownloadBytes, "1000 / 1000"},
      {"/short", 1000, kMaxModuleDownloadBytes,
       "The file on the server is not the size the publisher lists. It may still be uploading; try again later. / none"},
      {"/unlisted", 0, 100, "The file is larger than the publisher lists. / 150"},
      {"/unlisted", 100, kMaxModuleDownloadBytes, "The file is larger than the publisher lists. / 150"},
      {"/f", 0, 999, "The file is too large. / none"},
      {"/f", 1000, 999, "The file is too large. / none"},
      {"/cut", 1000, kMaxModuleDownloadBytes, "The download was cut short. Try again. / 500"},
      {"/cut", 0, kMaxModuleDownloadBytes, "The download was cut short. Try again. / 500"},
      {"/cut-unlisted", 1000, kMaxModuleDownloadBytes, "The download was cut short. Try again. / 500"},
      {"/empty", 0, kMaxModuleDownloadBytes, "0 / 0"},
      {"/missing", 0, kMaxModuleDownloadBytes, "The file is not on the server (HTTP 404). / none"},
      {"/broken", 0, kMaxModuleDownloadBytes, "The server answered with an error (HTTP 500). / none"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(download(publisher_.url(c.path), c.listed, c.maximum), c.result) << c.path << " " << c.listed;

  // The last report carries the final count and the size the server announced.
  download(publisher_.url("/cut"), 0);
  // Reading back() of an empty vector is undefined, so the test stops here if nothing was
  // reported. The call above lists 0, which means the expected 1000 can come only from the
  // server's announcement.
  ASSERT_FALSE(reports_.empty());
  EXPECT_EQ(reports_.back(), (std::pair<std::uint64_t, std::uint64_t>{500, 1000}));
}

TEST_F(FileDownloadTest, UnlistedSizeIsCapped) {
  publisher_.set("/f", Reply(std::string(1000, 'x')));
  publisher_.set("/unlisted", Reply(std::string(150, 'x')).without_length());
  // The cap of 100 is below both bodies, 1000 and 150 bytes, so each would be refused if it
  // applied. The limits not named here keep their defaults.
  const DownloadLimits cap_100{.unlisted_cap = 100};
  const std::string over = "The publisher lists no size for this file, and it is larger than 100 bytes, the most taken "
                           "without one.";
  // Refused by its length header before anything is written, or as soon as the body passes the cap.
  EXPECT_EQ(download(publisher_.url("/f"), 0, kMaxModuleDownloadBytes, cap_100), over + " / none");
  EXPECT_EQ(download(publisher_.url("/unlisted"), 0, kMaxModuleDownloadBytes, cap_100), over + " / 150");
  // A listed size is the publisher's promise and the cap does not apply; a smaller maximum
  // keeps its own text.
  EXPECT_EQ(download(publisher_.url("/f"), 1000, kMaxModuleDownloadBytes, cap_100), "1000 / 1000");
  // The body of 150 passes both the maximum of 90 and the cap of 100; the text shows that the
  // lower maximum is the one reported.
  EXPECT_EQ(download(publisher_.url("/unlisted"), 0, 90, cap_100), "The file is larger than the publisher lists. / 150");
  // The cap as the program states it.
  EXPECT_EQ(DownloadLimits{}.unlisted_cap, 1024u * 1024 * 1024);
}

TEST_F(FileDownloadTest, TrickleBelowTheMinimumRateEnds) {
  // A byte every 200 ms never trips the silence limit, but stays far under 1000 bytes a window.
  publisher_.set("/trickle", Reply(std::string(200, 'x')).trickled(200ms));
  // The silence limit of 10 s is far above the 200 ms between bytes, so it cannot be what ends
  // this download. A window of 300 ms sees one or two bytes where 1000 are asked for, which leaves
  // the minimum rate as the reason.
  const DownloadLimits slow{.timeouts = {.connect = 1s, .overall = {}, .silence = 10s},
                            .rate_window = 300ms,
                            .minimum_bytes = 1000};
  const auto start = std::chrono::steady_clock::now();
  const std::string result = download(publisher_.url("/trickle"), 200, kMaxModuleDownloadBytes, slow);
  // How many bytes are on disk when the rate check strikes depends on timing, so the comparison
  // stops before the size.
  EXPECT_TRUE(result.starts_with(
      "The download is too slow to finish (the server sends almost nothing). Try again later. / "))
      << result;
  // The whole body would take about 40 s (200 bytes at 200 ms each), so ending within 20 s shows
  // that the download was given up and not completed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

TEST_F(FileDownloadTest, AddressesAndRedirects) {
  publisher_.set("/f", Reply("abc"));
  publisher_.redirect("/r1", "/r2");
  publisher_.redirect("/r2", "/f");
  // From "/r3" the file is three redirects away (/r1, /r2, /f), one more than from "/r1", which
  // still succeeds.
  publisher_.redirect("/r3", "/r1");
  publisher_.redirect("/to-404", "/nothing");
  publisher_.redirect("/to-plain", "http://example.org/f");
  EXPECT_EQ(download("http://example.org/f", 0), "The download address is not a secure (https) address. / none");
  EXPECT_EQ(download(publisher_.url("/r1"), 3), "3 / 3");
  // A redirect that is not followed gives the same text as a server that cannot be reached.
  EXPECT_EQ(download(publisher_.url("/r3"), 3), "The server could not be reached (offline?). / none");
  EXPECT_EQ(download(publisher_.url("/to-404"), 3), "The file is not on the server (HTTP 404). / none");
  EXPECT_EQ(download(publisher_.url("/to-plain"), 3), "The server could not be reached (offline?). / none");
  // Only the download from "/r1" gets as far as the file. A second request would mean that the
  // chain from "/r3" had been followed to its end.
  EXPECT_EQ(publisher_.requests("/f"), 1);
}

TEST_F(FileDownloadTest, StalledServerAndTakenName) {
  publisher_.set("/stall", Reply(std::string(10, 'x')).stalled());
  const DownloadLimits short_silence{.timeouts = {.connect = 1s, .overall = {}, .silence = 300ms}};
  const auto start = std::chrono::steady_clock::now();
  // The size of 0 instead of "none" shows that the target had already been created when the
  // silence limit of 300 ms ended the wait for the body.
  EXPECT_EQ(download(publisher_.url("/stall"), 10, kMaxModuleDownloadBytes, short_silence),
            "The download was interrupted. / 0");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);  // the server never sends the rest

  // A name that is already taken is never written through.
  publisher_.set("/f", Reply("new"));
  write("file.part", {'o', 'l', 'd'});
  // This calls download_file directly because the download() helper would remove the existing file
  // first and so hide the case.
  const auto result = download_file(publisher_.url("/f"), folder_ / "file.part", 0, 100, [](auto, auto) {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "The file could not be written in the folder (File exists).");
  EXPECT_EQ(read(folder_ / "file.part"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  // The same folder and name give a different path on each call, so two downloads of one module do
  // not meet at a taken name.
  EXPECT_NE(unique_part_path(folder_, "a", ".part"), unique_part_path(folder_, "a", ".part"));
}

}  // namespace
}  // namespace tolvaran::testing
