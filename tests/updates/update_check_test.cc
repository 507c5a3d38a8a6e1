// Update checks against a publisher on loopback, the records they store and the state's
// download table and switches.
#include "src/updates/update_check.h"

#include <gtest/gtest.h>

#include "src/shell/program_copies.h"
#include "tests/shell/copies/copy_fixture.h"
#include "tests/updates/test_publisher.h"

namespace tolvaran::testing {
namespace {

using Json = nlohmann::ordered_json;

// A well-formed signature text that was made over no file. The status tests still expect a
// platform carrying it to be downloadable, so there it matters only that the field has the right
// form.
const std::string kSignature(128, 'a');

// The extra fields are merged last, so they replace a default of the same name or are added behind
// the defaults. Passing {"url", nullptr} therefore leaves a null address in the platform instead
// of removing the key. The program's own page has a different address from the platform's file,
// which lets a test see which of the two was taken.
Json platform_manifest(const std::string& latest, const Json& platform_extra = Json::object()) {
  Json platform = {{"latest", latest}, {"url", "https://host/Tolvaran-" + latest}, {"signature2", kSignature}};
  platform.update(platform_extra);
  return Json{{"program", {{"url", "https://host/news"}, {"platforms", {{"linux", platform}}}}}};
}

TEST(ProgramStatus, FromManifest) {
  // These manifests hold the fields at the top level, without "program" and "platforms". "0.0"
  // counts as naming no version, as do a text without digits and a null manifest below. Comparing
  // the dump also fixes the order of the keys, because Json keeps insertion order.
  const Json no_version = program_status_from_manifest(Json::parse(R"({"latest":"0.0"})")).json();
  EXPECT_EQ(no_version.dump(), R"({"status":"unavailable","current":"0.5.4","update_available":false,)"
                               R"("detail":"The update file does not name a version."})");
  EXPECT_EQ(program_status_from_manifest(Json::parse(R"({"latest":"beta"})")).json()["status"], "unavailable");
  EXPECT_EQ(program_status_from_manifest(nullptr).json()["status"], "unavailable");
  // An empty "latest" counts as absent, so "version" is read in its place.
  EXPECT_EQ(program_status_from_manifest(Json::parse(R"({"latest":"","version":"1.2.0"})")).json()["latest"], "1.2.0");

  // The address and signature are as good as in the newer case; only the equal version makes this
  // one not downloadable.
  const Json same = program_status_from_manifest(platform_manifest("0.5.4")).json();
  EXPECT_EQ(same["detail"], "This is the latest version.");
  EXPECT_FALSE(same["downloadable"].get<bool>());

  // The names shift between manifest and report: "signature2" comes out as "signature", and the
  // manifest's "signature" comes out as "signature_v1". Notes and release are not given, so they
  // appear as empty strings instead of being left out.
  const Json newer =
      program_status_from_manifest(platform_manifest("1.0.0", {{"size_bytes", 5}, {"signature", "v1"}})).json();
  EXPECT_EQ(newer.dump(),
            R"({"status":"ok","current":"0.5.4","latest":"1.0.0","update_available":true,"downloadable":true,)"
            R"("file_url":"https://host/Tolvaran-1.0.0","signature":")" + kSignature + R"(","signature_v1":"v1",)"
            R"("size_bytes":5,"url":"https://host/Tolvaran-1.0.0","notes":"","released":"",)"
            R"("detail":"A newer version is available."})");
  // Two-part versions are never kept as program copies, whatever the signature.
  EXPECT_FALSE(program_status_from_manifest(platform_manifest("1.0")).json()["downloadable"].get<bool>());
  // An older signature does not stand in for an empty "signature2", even with the very text that
  // is accepted there.
  EXPECT_FALSE(
      program_status_from_manifest(platform_manifest("1.0.0", {{"signature2", ""}, {"signature", kSignature}}))
          .json()["downloadable"]
          .get<bool>());
  // With a null platform address there is no file to fetch, and the page shown falls back to the
  // program's own address.
  const Json no_platform_url = program_status_from_manifest(platform_manifest("1.0.0", {{"url", nullptr}})).json();
  EXPECT_EQ(no_platform_url["file_url"], "");
  EXPECT_EQ(no_platform_url["url"], "https://host/news");
  // A text that is present but is no address does not fall back to the program's page: the report
  // then shows an address that the manifest does not contain.
  const Json bad_platform_url = program_status_from_manifest(platform_manifest("1.0.0", {{"url", "nope"}})).json();
  EXPECT_EQ(bad_platform_url["file_url"], "");
  EXPECT_EQ(bad_platform_url["url"], "https://updates.example.org/");
}

TEST(UpdateCheck, OneFetchForEqualAddressesAndNotices) {
  TestPublisher publisher;
  Json manifest = platform_manifest("1.0.0");
  // Against the installed herbs 1.0.0 this gives one update, 1.1.0, and two modules not installed,
  // "a" and "b". Only "a" carries a file address, which the download job below needs.
  manifest["modules"] = Json::parse(R"([{"slug":"herbs","version":"1.1.0"},{"slug":"a","url":"https://host/a.qem"},{"slug":"b"}])");
  publisher.set("/m.json", Reply(manifest.dump()));
  // Program and module addresses are the same text, so a single reply has to serve both halves of
  // the check.
  UpdateState state(publisher.url("/m.json"), publisher.url("/m.json"), {},
                    {InstalledModule{"herbs", "Herbs", "1.0.0", ""}});
  run_update_check(state);
  EXPECT_EQ(publisher.requests("/m.json"), 1);
  const Json report = build_updates_json(state).json();
  EXPECT_EQ(report["app"]["latest"], "1.0.0");
  EXPECT_EQ(report["modules"]["detail"], "1 update(s), 2 more module(s) available.");
  // The bound only has to lie far above 0, the value reported when no check has run.
  EXPECT_GT(report["checked_at"].get<std::uint64_t>(), 1'700'000'000u);
  EXPECT_FALSE(report["checking"].get<bool>());
  // The order is part of the expectation: the program first, then updates of installed modules,
  // then modules not yet installed.
  EXPECT_EQ(update_notices(state),
            (std::vector<std::string>{"update: Tolvaran 1.0.0 is available (this is 0.5.4): https://host/Tolvaran-1.0.0",
                                      "update: 1 installed module(s) have a newer build",
                                      "update: 2 more module(s) are available"}));
  ASSERT_TRUE(make_module_download_job(state, "a"));
  // Slugs are matched with their case, so "A" does not find "a".
  EXPECT_FALSE(make_module_download_job(state, "A"));
  EXPECT_EQ(make_program_download_job(state)->url, "https://host/Tolvaran-1.0.0");
}

TEST(UpdateCheck, FailuresAndSwitches) {
  TestPublisher publisher;
  const std::string missing = publisher.url("/missing.json");
  // No reply is set for this path, so the publisher has nothing to serve there. Both kinds of
  // update share the address and therefore the one failed request.
  UpdateState failing(missing, missing, {}, {});
  run_update_check(failing);
  EXPECT_EQ(publisher.requests("/missing.json"), 1);
  Json report = build_updates_json(failing).json();
  // Status and detail come first here, unlike in the unavailable status built from a manifest, and
  // the dump comparison holds that order.
  EXPECT_EQ(report["app"].dump(), R"({"status":"unavailable","detail":"Nothing is published at the update address yet.",)"
                                  R"("current":"0.5.4","update_available":false})");
  EXPECT_EQ(report["modules"]["detail"], "Nothing is published at the update address yet.");
  EXPECT_TRUE(update_notices(failing).empty());

  UpdateState off(missing, missing, {false, false, false}, {});
  run_update_check(off);
  // The count is still the 1 left by the failing state above, so the check with its switches off
  // sent no request.
  EXPECT_EQ(publisher.requests("/missing.json"), 1);
  EXPECT_EQ(build_updates_json(off).json()["checked_at"], 0);

  // A slug alone is enough for an entry to be listed as available; it needs neither version nor
  // address.
  publisher.set("/m.json", Reply(R"({"modules":[{"slug":"x"}]})"));
  // The first switch is for the program and the second for modules. With only the second on, the
  // shared address is still fetched once and the program is reported as disabled.
  UpdateState modules_only(publisher.url("/m.json"), publisher.url("/m.json"), {false, true, false}, {});
  run_update_check(modules_only);
  EXPECT_EQ(publisher.requests("/m.json"), 1);
  report = build_updates_json(modules_only).json();
  EXPECT_EQ(report["app"]["status"], "disabled");
  EXPECT_EQ(report["modules"]["available"].size(), 1u);

  // Switching module updates off keeps the stored lists of the other kind; a failed later
  // fetch keeps the catalogue, so an install can still be compared against it.
  apply_update_switches(modules_only, {false, false, true});
  report = build_updates_json(modules_only).json();
  EXPECT_EQ(report["modules"]["status"], "ok");
  EXPECT_TRUE(report["modules"]["available"].empty());
  apply_update_switches(modules_only, {false, true, true});
  // No new check runs between the switches and this call. With nothing installed, the one entry
  // for "x" comes back from the catalogue stored by the earlier check.
  refresh_module_status(modules_only, {});
  EXPECT_EQ(build_updates_json(modules_only).json()["modules"]["available"].size(), 1u);
  // Neither the installed module nor the published entry has a version, so there is nothing newer
  // and "x" counts as current.
  refresh_module_status(modules_only, {InstalledModule{"x", "X", "", ""}});
  EXPECT_EQ(build_updates_json(modules_only).json()["modules"]["detail"],
            "Every published module is installed and current.");
}

TEST(DownloadTable, EntriesAndTheirStatuses) {
  // The addresses are never fetched: the download table works without a check having run.
  UpdateState state("a", "b", {}, {});
  DownloadJob job;
  job.key = "herbs";
  job.name = "Herbs";
  job.version = "1.1.0";
  job.size_bytes = 10;
  // A status for a key that was never begun is dropped and creates no entry.
  set_download_status(state, "herbs", "done", 1, 1, "");
  EXPECT_TRUE(build_updates_json(state).json()["downloads"].empty());
  ASSERT_TRUE(begin_download(state, job));
  // "checking" still counts as running, so the same key cannot be begun again until a final status
  // is set.
  set_download_status(state, "herbs", "checking", 0, 0, "");
  EXPECT_TRUE(is_download_running(state));
  EXPECT_FALSE(begin_download(state, job));
  // The total of 0 passed here does not replace the size known from the job, so the report shows 7
  // received of 10.
  set_download_status(state, "herbs", "failed", 7, 0, "broken");
  EXPECT_FALSE(is_download_running(state));
  EXPECT_EQ(build_updates_json(state).json()["downloads"][0].dump(),
            R"({"slug":"herbs","name":"Herbs","version":"1.1.0","status":"failed","received":7,"total":10,"detail":"broken"})");
  // A failed entry does not block its key, so the same job can be tried again.
  ASSERT_TRUE(begin_download(state, job));
  // A download thread that ends without a verdict leaves its entry failed, never running; a
  // verdict already given stays.
  fail_unfinished_download(state, "herbs", "stopped");
  EXPECT_EQ(build_updates_json(state).json()["downloads"][0]["status"], "failed");
  // A status set explicitly still replaces "failed"; only fail_unfinished_download holds back once
  // an entry has ended.
  set_download_status(state, "herbs", "done", 0, 0, "");
  fail_unfinished_download(state, "herbs", "stopped");
  EXPECT_EQ(build_updates_json(state).json()["downloads"][0]["status"], "done");
  ASSERT_TRUE(begin_download(state, job));
  // Both begin while "herbs" is downloading, so a running download blocks only its own key.
  for (const char* key : {"@program", "1st"}) {
    DownloadJob other;
    other.key = key;
    ASSERT_TRUE(begin_download(state, other));
  }
  // Entries are listed by key in byte order, not in the order they began: '1' sorts before '@',
  // and '@' before 'h'. Beginning "herbs" again has also cleared the counts and detail of its
  // earlier run.
  const Json downloads = build_updates_json(state).json()["downloads"];
  EXPECT_EQ(downloads[0]["slug"], "1st");
  EXPECT_EQ(downloads[1]["slug"], "@program");
  EXPECT_EQ(downloads[2].dump(),
            R"({"slug":"herbs","name":"Herbs","version":"1.1.0","status":"downloading","received":0,"total":10,"detail":""})");
}

}  // namespace
}  // namespace tolvaran::testing

namespace tolvaran::testing {
namespace {

// A verified copy of the listed version beside the executable (here, the test program) is
// reported "ready"; one whose signature file is missing is not.
TEST(UpdatesReport, ReadyCopyBesideTheExecutable) {
  TestPublisher publisher;
  publisher.set("/m.json", Reply(platform_manifest("9.0.1").dump()));
  UpdateState state(publisher.url("/m.json"), publisher.url("/m.json"), {true, false, false}, {});
  run_update_check(state);
  const std::filesystem::path folder = find_exe_dir().value();
  // The version has three parts and is newer than the running 0.5.4, as a kept copy needs. The
  // file is written into the test program's own folder, which must be writable.
  const std::filesystem::path copy = folder / program_copy_file_name("9.0.1");
  const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
  {
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the report looks for them. They must equal the array above, because that array is
    // what gets signed.
    std::ofstream(copy, std::ios::binary).write("new", 3);
  }
  EXPECT_FALSE(build_updates_json(state).json()["app"].contains("ready"));
  {
    std::ofstream(make_sig2_path(copy)) << sign_v2(bytes, "9.0.1");
  }
  const Json app = build_updates_json(state).json()["app"];
  // The report is already held in app, so both files are removed before the checks. Reading a
  // missing "ready" from a const Json could abort the test and would otherwise leave them behind
  // for later runs.
  std::filesystem::remove(copy);
  std::filesystem::remove(make_sig2_path(copy));
  EXPECT_EQ(app["ready"], "Tolvaran-9.0.1");
  EXPECT_EQ(app.items().begin().key(), "status");
  // "ready" is added behind the existing keys, so the earlier part of the report keeps its order.
  EXPECT_EQ((--app.end()).key(), "ready");
}

}  // namespace
}  // namespace tolvaran::testing
