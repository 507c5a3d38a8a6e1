/*
 * The update report, on-demand checks, module and program downloads and the restart refusal are
 * exercised through the routes, with state_->updates holding the switches, check records and
 * download table behind them. Checks and downloads run in the background, so tests that need their
 * outcome poll until it arrives or 20 seconds have passed. A download is possible only after a
 * check has found something to offer, which is why the download test runs a check first. The last
 * two tests call the download table and the restart argument filter directly, without the routes.
 */
#include "src/serve/update_routes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "src/modules/module_key.h"
#include "src/updates/update_check.h"
#include "tests/modules/reader/module_fixture.h"
#include "tests/serve/routes/app_state_fixture.h"
#include "tests/updates/test_publisher.h"

namespace tolvaran::testing {
namespace {

using UpdateRoutesTest = AppStateTest;

TEST_F(UpdateRoutesTest, ReportWithNothingToOffer) {
  Request request;
  request.target = "/api/updates";
  // The whole body is compared as text, so field order counts too. A checked_at of 0 means that no
  // check has finished yet.
  EXPECT_EQ(send(request).body,
            R"({"downloads":[],"enabled":true,"checking":false,"checked_at":0,)"
            R"("app":{"status":"pending","detail":"Not checked yet.","current":"0.5.4","update_available":false},)"
            R"("modules":{"status":"pending","detail":"Not checked yet.","updates":[],"available":[]},)"
            R"("settings":{"check_app_updates":true,"check_new_modules":true,"check_module_updates":true},)"
            R"("sources":{"app_url":"http://127.0.0.1:9/versions.json","modules_url":"http://127.0.0.1:9/modules.json"},)"
            R"("switched_off_by":{}})");
  // The response already reports the check it has just started, so a page need not ask again to
  // show progress.
  EXPECT_TRUE(json_of(send(page_post("/api/updates/check")))["checking"].get<bool>());
}

TEST_F(UpdateRoutesTest, SwitchesResetTheirRecordsAndStartACheck) {
  ASSERT_EQ(send(page_post("/api/settings", R"({"check_app_updates":false,"check_new_modules":false,"check_module_updates":false})"))
                .status,
            200u);
  Request request;
  request.target = "/api/updates";
  auto body = json_of(send(request));
  EXPECT_EQ(body["app"].dump(), R"({"status":"disabled","detail":"This check is switched off in Settings.",)"
                                R"("current":"0.5.4","update_available":false})");
  EXPECT_EQ(body["modules"]["status"], "disabled");
  EXPECT_FALSE(body["enabled"].get<bool>());
  // With all three switches off, asking for a check is accepted but starts none.
  EXPECT_FALSE(json_of(send(page_post("/api/updates/check")))["checking"].get<bool>());

  // Switched back on, the records start over and the check that the save starts ends with
  // the publisher's address refusing connections.
  ASSERT_EQ(send(page_post("/api/settings", R"({"check_app_updates":true,"check_new_modules":true})")).status, 200u);
  body = json_of(send(request));
  // The check may still be running or may already have failed, so the only certain thing here is
  // that the status has left "disabled".
  EXPECT_NE(body["app"]["status"], "disabled");
  // check_module_updates is still off: one of the two module switches is enough to enable the
  // modules record.
  EXPECT_NE(body["modules"]["status"], "disabled");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Both conditions are needed: "checking" alone could be false without a check having finished,
  // while checked_at leaves 0 only once one has. The deadline keeps a stuck check from hanging the
  // test.
  while ((body["checking"].get<bool>() || body["checked_at"] == 0) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    body = json_of(send(request));
  }
  EXPECT_EQ(body["app"]["status"], "unavailable");
  EXPECT_EQ(body["modules"]["detail"], "The update server could not be reached (offline?).");
}

// --no-update-check switches the checks off for one run: the status says so, and names the
// option for each switch, until a settings change switches that check on; off again, it is off
// in Settings.
TEST_F(UpdateRoutesTest, ChecksSwitchedOffByTheCommandLineSaySo) {
  CommandLine command_line;
  command_line.no_update_check = true;
  // The fixture's state was made without these options, so it is replaced before the first
  // request.
  state_ = make_state(command_line);
  Request request;
  request.target = "/api/updates";
  const std::string for_run = "This check is switched off for this run by --no-update-check.";
  auto body = json_of(send(request));
  EXPECT_EQ(body["app"].dump(), R"({"status":"disabled","detail":")" + for_run + R"(",)"
                                R"("current":"0.5.4","update_available":false})");
  EXPECT_EQ(body["modules"]["detail"], for_run);
  // The reason is kept per switch, so each can lose it separately further down.
  EXPECT_EQ(body["switched_off_by"].dump(), R"({"check_app_updates":"--no-update-check",)"
                                            R"("check_new_modules":"--no-update-check",)"
                                            R"("check_module_updates":"--no-update-check"})");
  EXPECT_EQ(body["settings"].dump(),
            R"({"check_app_updates":false,"check_new_modules":false,"check_module_updates":false})");

  // A save that leaves the switches off keeps the reason.
  ASSERT_EQ(send(page_post("/api/settings", R"({"check_app_updates":false,"endpoint_note":false})")).status, 200u);
  // Sending false for a switch that is already off is no change, so it does not count as a
  // decision made in Settings.
  EXPECT_EQ(json_of(send(request))["app"]["detail"], for_run);

  // Off, on, off: the first save drops the command line reason for this switch, and the second
  // makes it an ordinary setting.
  ASSERT_EQ(send(page_post("/api/settings", R"({"check_new_modules":true})")).status, 200u);
  ASSERT_EQ(send(page_post("/api/settings", R"({"check_new_modules":false})")).status, 200u);
  body = json_of(send(request));
  EXPECT_EQ(body["switched_off_by"].dump(), R"({"check_app_updates":"--no-update-check",)"
                                            R"("check_module_updates":"--no-update-check"})");
  EXPECT_EQ(body["app"]["detail"], for_run);
  // The two module switches now have different reasons: check_module_updates is still off by the
  // option, check_new_modules by Settings. The shared modules record then names Settings.
  EXPECT_EQ(body["modules"]["detail"], "This check is switched off in Settings.");
}

TEST_F(UpdateRoutesTest, DownloadsAndRestartRefuseWhenNothingIsThere) {
  // A missing slug and an unreadable body get the same 404 as a slug that is not on offer, rather
  // than a 400.
  for (const char* body : {R"({"slug":"  herbs  "})", "{}", "not json"}) {
    const HttpResponse response = send(page_post("/api/modules/download", body));
    EXPECT_EQ(response.status, 404u);
    EXPECT_EQ(json_of(response)["error"], "That module is not available for download.");
  }
  const HttpResponse program = send(page_post("/api/program/download"));
  EXPECT_EQ(program.status, 404u);
  EXPECT_EQ(json_of(program)["error"], "No newer program is available for download.");
  const HttpResponse restart = send(page_post("/api/program/restart"));
  EXPECT_EQ(restart.status, 409u);
  EXPECT_EQ(json_of(restart)["error"], "There is no newer program in the folder to switch to.");
}

TEST_F(UpdateRoutesTest, ModuleDownloadFromTheCatalogueIsInstalledWhileServing) {
  TestPublisher publisher;
  writer::ModuleDescription description = herbs_description();
  description.signing_seed = development_seed();
  const std::vector<std::uint8_t> image = build_image(description);
  // A slow answer keeps the first download running while the second request arrives.
  publisher.set("/herbs.qem", Reply(std::string(image.begin(), image.end())).paused(std::chrono::milliseconds(300)));
  // The extra braces make "modules" an array holding one object. size_bytes is the real image
  // size, which the received count is compared with at the end.
  const nlohmann::ordered_json manifest = {
      {"modules", {{{"slug", "herbs"}, {"version", "1.2.0"}, {"url", publisher.url("/herbs.qem")}, {"size_bytes", image.size()}}}}};
  publisher.set("/m.json", Reply(manifest.dump()));
  // One manifest serves both the program and the module address. The list of installed modules is
  // empty, so herbs counts as new rather than as an update.
  state_->updates = std::make_shared<UpdateState>(publisher.url("/m.json"), publisher.url("/m.json"), UpdateSwitches{},
                                                  std::vector<InstalledModule>{});
  state_->module_key = default_module_key();
  // Called directly instead of through the route, so the catalogue is filled before the first
  // download request. Without an entry for herbs that request would get a 404.
  run_update_check(*state_->updates);

  // The second pass repeats the request while the first download is still paused. It must succeed
  // and show the same single row, not add another. The spaces around the slug are trimmed before
  // the lookup.
  for (int i = 0; i < 2; ++i) {
    const HttpResponse started = send(page_post("/api/modules/download", R"({"slug":"  herbs  "})"));
    ASSERT_EQ(started.status, 200u);
    const auto downloads = json_of(started)["downloads"];
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0]["status"], "downloading");
  }
  Request request;
  request.target = "/api/updates";
  auto body = json_of(send(request));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Running out of time does not fail here; the "done" check below does that.
  while (is_download_running(*state_->updates) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  body = json_of(send(request));
  EXPECT_EQ(body["downloads"][0]["status"], "done");
  EXPECT_EQ(body["downloads"][0]["received"], image.size());
  // Once installed, the module is no longer offered.
  EXPECT_TRUE(body["modules"]["available"].empty());
  // A single fetch proves that the repeated request joined the running download instead of
  // starting its own.
  EXPECT_EQ(publisher.requests("/herbs.qem"), 1);
  Request modules;
  modules.target = "/api/modules";
  // The module is listed by the same state_ that served the download, so no restart was needed.
  EXPECT_NE(send(modules).body.find("\"herbs\""), std::string::npos);
}

TEST(DownloadTable, OneRunningDownloadPerKey) {
  UpdateState state("a", "b", {}, {});
  const DownloadJob job{.key = "herbs", .name = "Herbs", .version = "1.1", .url = "https://x", .size_bytes = 10, .signature = {}, .signature_v1 = {}};
  EXPECT_FALSE(is_download_running(state));
  // begin_download only claims the row for a key and moves no data, so received is still 0 below.
  // A second claim on the same key is refused while the first is running.
  EXPECT_TRUE(begin_download(state, job));
  EXPECT_FALSE(begin_download(state, job));
  EXPECT_TRUE(is_download_running(state));
  // The job's key is reported as "slug" and its size_bytes as "total".
  EXPECT_EQ(build_updates_json(state).json()["downloads"].dump(),
            R"([{"slug":"herbs","name":"Herbs","version":"1.1","status":"downloading","received":0,"total":10,"detail":""}])");
}

TEST(RestartArguments, DropTheFourSwitchesOnly) {
  // The program path in front is dropped along with --open, --no-handoff, --no-open and
  // --after-update. Matching is exact and case-sensitive, so --Open stays, and each argument is
  // judged without regard to its neighbours.
  const std::vector<std::string> arguments = {"/opt/tolvaran", "--port", "9000", "--open", "--no-handoff",
                                              "--modules", "--no-open", "--after-update", "--Open"};
  EXPECT_EQ(build_restart_args(arguments),
            (std::vector<std::string>{"--port", "9000", "--modules", "--Open"}));
}

}  // namespace
}  // namespace tolvaran::testing
