// Program downloads from a publisher on loopback into a folder of program copies.
#include "src/updates/program_download.h"

#include <gtest/gtest.h>

#include "tests/shell/copies/copy_fixture.h"
#include "tests/updates/test_publisher.h"

namespace tolvaran::testing {
namespace {

// GoogleTest builds a new fixture for each test, so request counts start at zero and no scripted
// reply carries over. Within one test the publisher and the folder stay, which lets a second
// download meet what the first one left.
class ProgramDownloadTest : public CopyFolderTest {
 protected:
  // Publishes `bytes` and runs the download of `version` to its end; gives the entry and the
  // console output.
  std::pair<nlohmann::ordered_json, std::string> download(const std::string& version,
                                                          const std::vector<std::uint8_t>& bytes,
                                                          const std::string& signature, const std::string& signature_v1) {
    publisher_.set("/program", Reply(std::string(bytes.begin(), bytes.end())));
    DownloadJob job;
    job.key = "@program";
    job.name = "Tolvaran";
    job.version = version;
    job.url = publisher_.url("/program");
    job.signature = signature;
    job.signature_v1 = signature_v1;
    job.size_bytes = bytes.size();
    // A new state for each call: its downloads hold just this job, so entry 0 below is the one
    // that ran, and two calls share only the folder and the publisher.
    auto state = std::make_shared<UpdateState>("", "", UpdateSwitches{}, std::vector<InstalledModule>{});
    EXPECT_TRUE(begin_download(*state, job));
    ::testing::internal::CaptureStdout();
    // The run has to end inside this call, since the captured output and the entry are read
    // straight after it.
    run_program_download(job, state, folder_);
    const std::string output = ::testing::internal::GetCapturedStdout();
    return {build_updates_json(*state).json()["downloads"][0], output};
  }

  TestPublisher publisher_;
  const std::vector<std::uint8_t> program_ = pattern(5000);
};

TEST_F(ProgramDownloadTest, VerifiedCopyIsKeptWithItsSignatures) {
  const auto [entry, output] = download("9.0.0", program_, sign_v2(program_, "9.0.0"), sign_v1(program_));
  EXPECT_EQ(entry["status"], "done");
  EXPECT_EQ(entry["detail"], "Tolvaran-9.0.0");
  EXPECT_EQ(output,
            "  downloading Tolvaran 9.0.0 ...\n"
            "  Tolvaran 9.0.0 is in this folder as Tolvaran-9.0.0. It starts the next time Tolvaran is started; this "
            "copy stays where it is.\n");
  // The whole list is compared, so a leftover partial file would fail the test as well.
  EXPECT_EQ(names(), (std::vector<std::string>{"Tolvaran-9.0.0", "Tolvaran-9.0.0.sig", "Tolvaran-9.0.0.sig2"}));
  EXPECT_TRUE(find_verified_program_copy(folder_, "9.0.0"));

  // Once there, the copy is not fetched again.
  const auto [again, quiet] = download("9.0.0", program_, sign_v2(program_, "9.0.0"), "");
  EXPECT_EQ(again["status"], "done");
  EXPECT_EQ(quiet, "");
  // Still one request after two calls. The second call had a state of its own, so it was the copy
  // in the folder that made another fetch needless.
  EXPECT_EQ(publisher_.requests("/program"), 1);
}

TEST_F(ProgramDownloadTest, UnverifiedCopiesOfTheNameAreMovedAside) {
  // Ten bytes stand under the wanted name and the next line takes the first name for a damaged
  // copy, so the old copy has to move to the one ending in -2.
  place_copy("9.0.0", pattern(10), false);
  write_text("Tolvaran-9.0.0.damaged", "older");
  const auto [entry, output] = download("9.0.0", program_, sign_v2(program_, "9.0.0"), "wrong");
  EXPECT_EQ(entry["status"], "done");
  EXPECT_NE(output.find("  the damaged Tolvaran-9.0.0 was kept as Tolvaran-9.0.0.damaged-2\n"), std::string::npos);
  EXPECT_EQ(read(folder_ / "Tolvaran-9.0.0.damaged-2"), pattern(10));
  EXPECT_EQ(read(folder_ / "Tolvaran-9.0.0"), program_);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "Tolvaran-9.0.0.sig"));  // a wrong first signature is not kept
}

TEST_F(ProgramDownloadTest, RefusedFilesAreNotKept) {
  const std::string refused =
      "The file that arrived is not the publisher's signed program of this version, so it was not kept.";
  // One byte shorter than the served program, so its signature covers other bytes. The job's size
  // matches what is served, so size cannot be the reason for the refusal.
  const std::vector<std::uint8_t> forged = pattern(4999);
  const struct {
    const char* what;
    std::string version;
    std::string signature;
  } cases[] = {
      {"signed for another file", "9.0.0", sign_v2(forged, "9.0.0")},
      {"signed for another version", "9.0.0", sign_v2(program_, "9.0.1")},
      {"two-part version", "9.0", sign_v2(program_, "9.0")},
      {"version that is a path", "../9.0.0", sign_v2(program_, "../9.0.0")},
  };
  for (const auto& c : cases) {
    const auto [entry, output] = download(c.version, program_, c.signature, "");
    EXPECT_EQ(entry["status"], "failed") << c.what;
    EXPECT_EQ(entry["detail"], refused) << c.what;
    EXPECT_NE(output.find("  download of Tolvaran " + c.version + " failed: " + refused + "\n"), std::string::npos);
    EXPECT_TRUE(names().empty()) << c.what;
  }
  // The count runs across the whole loop: the first two cases fetch once each, 1 + 1 = 2.
  EXPECT_EQ(publisher_.requests("/program"), 2);  // versions that cannot be file names fetch nothing
}

}  // namespace
}  // namespace tolvaran::testing
