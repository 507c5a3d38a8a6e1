/*
 * Settings and terms requests go through the fixture's send(), and the results are checked in up
 * to three places: the response JSON, the shared state_ and the text of the config file. Requests
 * within one test build on each other, because a saved change stays in state_ for the next
 * request. A save that cannot reach the file still changes state_, so memory and file are checked
 * separately. The concurrency test skips send() and calls handle_settings_post from two threads on
 * the same state.
 */
#include "src/serve/settings_routes.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "tests/serve/routes/app_state_fixture.h"

namespace tolvaran::testing {
namespace {

using SettingsRoutesTest = AppStateTest;

// The keys are compared as a vector, so a reordered, added or dropped field fails here.
TEST_F(SettingsRoutesTest, ReportsTheSettingsInForceInOrder) {
  Request request;
  request.target = "/api/settings";
  const auto body = json_of(send(request));
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"check_app_updates", "check_new_modules", "check_module_updates",
                                            "show_products", "endpoint_note", "endpoint_json", "terms_accepted",
                                            "terms_edition", "api_enabled", "api_port", "default_api_port", "running",
                                            "restart_needed", "config_file"}));
  // Comparing the dumped text fixes the key order inside "running" as well as the values.
  EXPECT_EQ(body["running"].dump(), R"({"api_enabled":true,"api_port":27495,"web_port":8080,"host":"127.0.0.1"})");
  EXPECT_EQ(body["terms_edition"], 2);
  EXPECT_FALSE(body["restart_needed"].get<bool>());
}

// No command line is in play here, so even a body that changes nothing writes out the settings in
// force, including the port 27495.
TEST_F(SettingsRoutesTest, EmptyChangeSavesAllSevenPairs) {
  const HttpResponse response = send(page_post("/api/settings", "{}"));
  ASSERT_EQ(response.status, 200u);
  EXPECT_TRUE(json_of(response)["saved"].get<bool>());
  const std::string text = config_text();
  for (const char* line : {"check_app_updates", "check_new_modules", "check_module_updates", "api_enabled",
                           "endpoint_note", "endpoint_json", "api_port"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_NE(text.find("27495"), std::string::npos);
}

// The cases share one state and run in order, so each accepted port is still in force when the
// next body arrives.
TEST_F(SettingsRoutesTest, PortRules) {
  struct Case {
    const char* body;
    unsigned status;
    const char* error;
  };
  // 8080 lies inside the allowed range but is the web port. 30000.0 and 3e4 have whole values, yet
  // JSON reads them as floating point, so they are refused like text is. A null port counts as no
  // change.
  const Case cases[] = {
      {R"({"api_port":8080})", 400, "Port 8080 is the one this page uses. Choose a different port."},
      {R"({"api_port":80})", 400, "The port must be a whole number from 1024 to 65535."},
      {R"({"api_port":1023})", 400, "The port must be a whole number from 1024 to 65535."},
      {R"({"api_port":65536})", 400, "The port must be a whole number from 1024 to 65535."},
      {R"({"api_port":30000.0})", 400, "The port must be a whole number from 1024 to 65535."},
      {R"({"api_port":3e4})", 400, "The port must be a whole number from 1024 to 65535."},
      {R"({"api_port":"30000"})", 400, "The port must be a whole number from 1024 to 65535."},
      {R"({"api_port":-5})", 400, "The port must be a whole number from 1024 to 65535."},
      {R"({"api_port":1024})", 200, nullptr},
      {R"({"api_port":65535})", 200, nullptr},
      {R"({"api_port":null})", 200, nullptr},
      {R"([1])", 400, "the settings could not be read"},
      {R"({"api_port":)", 400, "the settings could not be read"},
  };
  for (const Case& c : cases) {
    const HttpResponse response = send(page_post("/api/settings", c.body));
    EXPECT_EQ(response.status, c.status) << c.body;
    if (c.error) {
      EXPECT_EQ(json_of(response)["error"], c.error) << c.body;
    }
  }
  // 1024 was stored first, then 65535. The null and the two unreadable bodies that follow must
  // leave 65535 alone.
  EXPECT_EQ(state_->api_port.load(), 65535);
}

TEST_F(SettingsRoutesTest, ChangesTakeEffectAndRestartNeededFollowsTheListener) {
  // One body mixes valid fields with a badly typed one: the bad field is skipped and the others
  // still apply.
  auto body = json_of(send(page_post("/api/settings", R"({"api_port":30000,"endpoint_note":false,"check_app_updates":"false"})")));
  EXPECT_TRUE(body["restart_needed"].get<bool>());
  EXPECT_FALSE(state_->endpoint_note.load());
  EXPECT_TRUE(body["check_app_updates"].get<bool>());  // text is not a boolean
  // "running" describes the listener as it was started, so it keeps 27495 while the stored port is
  // already 30000.
  EXPECT_EQ(body["running"]["api_port"], 27495);

  // restart_needed is a comparison, not a flag that sticks: going back to 27495 matches the
  // listener again and clears it. Switching the API off then differs from the running, enabled API
  // and sets it once more.
  body = json_of(send(page_post("/api/settings", R"({"api_port":27495})")));
  EXPECT_FALSE(body["restart_needed"].get<bool>());
  body = json_of(send(page_post("/api/settings", R"({"api_enabled":false})")));
  EXPECT_TRUE(body["restart_needed"].get<bool>());
}

TEST_F(SettingsRoutesTest, ResultingPortPairMustDiffer) {
  // Started with the API off and both ports equal: switching the API on must not be stored.
  state_->api_enabled = false;
  // The body below names no port, so the clash can only be found by combining the requested
  // api_enabled with the port already in state_.
  state_->api_port = 8080;
  const HttpResponse refused = send(page_post("/api/settings", R"({"api_enabled":true})"));
  EXPECT_EQ(refused.status, 400u);
  EXPECT_EQ(json_of(refused)["error"], "Port 8080 is the one this page uses. Choose a different port.");
  EXPECT_FALSE(state_->api_enabled.load());
}

TEST_F(SettingsRoutesTest, CommandLineOverridesStayOutOfConfigUnlessChanged) {
  // The state is rebuilt after this, so that the command line values are in force before the first
  // save.
  write("config.md", {});
  CommandLine command_line;
  command_line.api_port = 9000;
  command_line.no_update_check = true;
  state_ = make_state(command_line);
  // Saving an unrelated field must not turn the one-run values, port 9000 and the disabled checks,
  // into permanent ones.
  ASSERT_EQ(send(page_post("/api/settings", R"({"endpoint_json":false})")).status, 200u);
  std::string text = config_text();
  EXPECT_EQ(text.find("9000"), std::string::npos) << text;
  EXPECT_EQ(text.find("check_app_updates"), std::string::npos) << text;
  EXPECT_NE(text.find("endpoint_json"), std::string::npos) << text;

  // Overrides are tracked per setting: the port and check_new_modules are now written because they
  // changed, while check_module_updates still stays out.
  ASSERT_EQ(send(page_post("/api/settings", R"({"api_port":9100,"check_new_modules":true})")).status, 200u);
  text = config_text();
  EXPECT_NE(text.find("9100"), std::string::npos) << text;
  EXPECT_NE(text.find("check_new_modules"), std::string::npos) << text;
  EXPECT_EQ(text.find("check_module_updates"), std::string::npos) << text;
}

TEST_F(SettingsRoutesTest, FailedSaveKeepsTheChangeAndSaysWhy) {
  std::filesystem::create_directory(config_file_);  // a folder where config.md should be
  const HttpResponse response = send(page_post("/api/settings", R"({"endpoint_json":false})"));
  // A failed write is not a failed request: the status stays 200, and "saved" and "save_error"
  // carry the outcome.
  ASSERT_EQ(response.status, 200u);
  const auto body = json_of(response);
  EXPECT_FALSE(body["saved"].get<bool>());
  EXPECT_FALSE(body["save_error"].get<std::string>().empty());
  EXPECT_FALSE(body["endpoint_json"].get<bool>());
}

TEST_F(SettingsRoutesTest, TwoPartialSavesAtOnceBothSurviveInMemoryAndFile) {
  apply_update_switches(*state_->updates, UpdateSwitches{false, false, false});  // no check threads
  for (int round = 0; round < 300; ++round) {
    // Both fields flip every round, so a value written back from before the other save shows.
    const bool value = round % 2 == 1;
    Json note = Json::object();
    note["endpoint_note"] = value;
    Json json = Json::object();
    json["endpoint_json"] = value;
    // Each thread counts down and then blocks until the other has arrived, so both saves start as
    // close together as possible. A latch cannot be reset, hence a new one per round.
    std::latch start(2);
    const auto save = [&](const Json& body) {
      start.arrive_and_wait();
      handle_settings_post(*state_, &body);
    };
    std::thread first(save, note);
    std::thread second(save, json);
    // Both threads must be joined before the checks, and before the latch they use by reference
    // goes out of scope.
    first.join();
    second.join();
    ASSERT_EQ(state_->endpoint_note.load(), value) << "round " << round;
    ASSERT_EQ(state_->endpoint_json.load(), value) << "round " << round;
    const std::string text = config_text();
    const std::string flag = value ? "true" : "false";
    ASSERT_NE(text.find("endpoint_note: " + flag), std::string::npos) << "round " << round << "\n" << text;
    ASSERT_NE(text.find("endpoint_json: " + flag), std::string::npos) << "round " << round << "\n" << text;
  }
}

TEST_F(SettingsRoutesTest, AcceptingTheTermsIsRecorded) {
  state_->terms_accepted = false;
  // The body is deliberately not JSON: accepting the terms needs no fields from it.
  Request request = page_post("/api/terms/accept", "not json");
  EXPECT_EQ(send(request).body, R"({"terms_accepted":true,"saved":true})");
  EXPECT_TRUE(state_->terms_accepted.load());
  EXPECT_EQ(send(request).status, 200u);
  const std::string text = config_text();
  EXPECT_NE(text.find("terms_accepted"), std::string::npos);
  EXPECT_NE(text.find(" UTC, Tolvaran 0.5.4"), std::string::npos);
  // The first and last match are the same position, so the second acceptance left a single entry.
  EXPECT_EQ(text.find("terms_accepted_on"), text.rfind("terms_accepted_on"));  // rewritten in place

  // The file has to go before a folder can take its name. The folder then makes the next write
  // fail, while the acceptance itself still holds in memory.
  std::filesystem::remove(config_file_);
  std::filesystem::create_directory(config_file_);
  EXPECT_EQ(send(request).body, R"({"terms_accepted":true,"saved":false})");
}

}  // namespace
}  // namespace tolvaran::testing
