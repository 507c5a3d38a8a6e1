// The real program serving on free loopback ports from a folder of its own: the routes over
// real sockets, the start-up cases, settings and saved answers on disk, and hostile clients.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/platform/file_lock.h"
#include "src/shell/program_entry.h"
#include "tests/serve/http/raw_client.h"
#include "tests/serve/server/server_process.h"
#include "tests/shell/copies/copy_fixture.h"
#include "tools/qem_writer/description_json.h"
#include "tools/qem_writer/module_builder.h"
#include "tools/qem_writer/signing_seed.h"
#include "tests/support/wait_until.h"

namespace tolvaran::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

class ServerTest : public CopyFolderTest {
 protected:
  void SetUp() override {
    CopyFolderTest::SetUp();
    program_ = folder_ / "tolvaran";
    std::filesystem::copy_file(TOLVARAN_PROGRAM, program_);
    auto description = writer::load_module_description(TOLVARAN_DEMO_FACTS).value();
    description.signing_seed = writer::read_seed_file(TOLVARAN_FIXTURES_DIR "/development-signing-key.hex").value();
    write("herbs-and-nutrients.qem", writer::build_module(description).value().image);
    web_port_ = free_loopback_port();
    do api_port_ = free_loopback_port();
    while (api_port_ == web_port_);
  }

  std::vector<std::string> ports() const {
    return {"--no-open", "--port", std::to_string(web_port_), "--api-port", std::to_string(api_port_)};
  }

  std::unique_ptr<ServerProcess> start(std::vector<std::string> extra = {}, std::string name = "server") {
    std::vector<std::string> arguments = ports();
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    auto server = std::make_unique<ServerProcess>(program_, arguments, folder_, name);
    EXPECT_TRUE(server->wait_until_listening(web_port_)) << server->err();
    // The banner comes once both listeners are open.
    EXPECT_TRUE(server->wait_for_output("  LISTENING\n")) << server->err();
    return server;
  }

  // A request as the page sends it.
  static std::string page_request(std::string_view method, std::string_view target, std::uint16_t port,
                                  std::string_view body = {}) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port);
    std::vector<std::string> headers = {host, "Content-Type: application/json",
                                        "Origin: http://127.0.0.1:" + std::to_string(port),
                                        "Content-Length: " + std::to_string(body.size())};
    return request(std::string(method) + " " + std::string(target) + " HTTP/1.1", headers, body);
  }

  std::optional<RawResponse> exchange(std::uint16_t port, const std::string& bytes) {
    RawClient client(port);
    if (!client.send(bytes)) return std::nullopt;
    return client.read_response(bytes.starts_with("HEAD"));
  }

  std::optional<RawResponse> get(std::string_view target, std::uint16_t port) {
    return exchange(port, page_request("GET", target, port));
  }

  std::string config_text() {
    std::ifstream in(folder_ / "config.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path program_;
  std::uint16_t web_port_ = 0, api_port_ = 0;
};

TEST_F(ServerTest, ServesBothListenersWithTheTermsGate) {
  auto server = start();
  EXPECT_NE(server->out().find("  LISTENING\n"), std::string::npos);
  EXPECT_NE(server->out().find("  Web UI      http://127.0.0.1:" + std::to_string(web_port_) + "/\n"),
            std::string::npos);

  auto page = get("/", web_port_);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200u);
  EXPECT_EQ(page->headers.at(0).first, "Server");
  EXPECT_EQ(page->headers.at(1).first, "Date");
  EXPECT_EQ(get("/", api_port_)->status, 404u);
  EXPECT_EQ(get("/v1/models", api_port_)->status, 200u);
  auto head = exchange(web_port_, request("HEAD / HTTP/1.1", {"Host: localhost"}));
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 404u);
  EXPECT_TRUE(head->header("Content-Length"));

  auto refused = get("/api/query?q=ginger", web_port_);
  EXPECT_EQ(refused->status, 403u);
  EXPECT_EQ(Json::parse(refused->body)["error"]["type"], "terms_not_accepted");
  EXPECT_EQ(refused->header("X-Frame-Options"), "DENY");
  // Refusals are logged with their status (by the console's writer, a moment after the answer).
  EXPECT_TRUE(server->wait_for_output("  [403] GET /api/query  ")) << server->out();
  EXPECT_TRUE(server->wait_for_output("  [404] HEAD /  ")) << server->out();
  auto accepted = exchange(web_port_, page_request("POST", "/api/terms/accept", web_port_));
  EXPECT_EQ(accepted->body, R"({"terms_accepted":true,"saved":true})");
  EXPECT_NE(config_text().find("terms_accepted_on"), std::string::npos);

  auto answer = get("/api/query?q=What+are+the+benefits+of+ginger%3F", web_port_);
  ASSERT_EQ(answer->status, 200u);
  EXPECT_EQ(Json::parse(answer->body)["query"], "What are the benefits of ginger?");
  EXPECT_TRUE(server->wait_for_output("  [200] GET /api/query  ")) << server->out();

  // The re-check thread verifies the signed module soon after the start.
  std::string trust;
  testing::wait_until([&] {
    trust = Json::parse(get("/api/modules", web_port_)->body)["modules"][0]["trust"];
    return trust == "verified";
  });
  EXPECT_EQ(trust, "verified");
}

TEST_F(ServerTest, AcceptTermsOnTheCommandLineAndSaveAnAnswer) {
  auto server = start({"--accept-terms"});
  const std::string body = R"x({"q":"What are the benefits of ginger?","when":"2026-12-12 18:30 (UTC+01:00)"})x";
  auto saved = exchange(web_port_, page_request("POST", "/api/save", web_port_, body));
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->status, 200u) << saved->body;
  const Json reply = Json::parse(saved->body);
  EXPECT_EQ(reply["file"], "benefits-ginger.txt");
  EXPECT_TRUE(std::filesystem::exists(folder_ / "Saved Answers" / "benefits-ginger.txt"));
  EXPECT_EQ(reply["path"], (folder_ / "Saved Answers" / "benefits-ginger.txt").string());
}

TEST_F(ServerTest, SettingsReachConfigAndTheNextStart) {
  const std::uint16_t next_api_port = free_loopback_port();
  {
    auto server = start();
    const std::string body = R"({"endpoint_note":false,"api_port":)" + std::to_string(next_api_port) + "}";
    auto saved = exchange(web_port_, page_request("POST", "/api/settings", web_port_, body));
    ASSERT_EQ(saved->status, 200u) << saved->body;
    EXPECT_TRUE(Json::parse(saved->body)["restart_needed"].get<bool>());
    // The web port came from the command line and was not changed: it stays out of config.md.
    const std::string text = config_text();
    EXPECT_NE(text.find("endpoint_note"), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(next_api_port)), std::string::npos) << text;
    EXPECT_EQ(text.find(std::to_string(web_port_)), std::string::npos) << text;
  }
  auto server = std::make_unique<ServerProcess>(
      program_, std::vector<std::string>{"--no-open", "--web-port", std::to_string(web_port_)}, folder_, "second");
  ASSERT_TRUE(server->wait_until_listening(web_port_)) << server->err();
  const Json settings = Json::parse(get("/api/settings", web_port_)->body);
  EXPECT_FALSE(settings["endpoint_note"].get<bool>());
  EXPECT_EQ(settings["api_port"], next_api_port);
  EXPECT_EQ(settings["running"]["api_port"], next_api_port);
}

// Another process holding the lock on the program folder (here: this test) makes each settings
// save fail at once with its message; saves never hold the web port's workers, so a question
// beside four times as many saves as there are workers is answered in normal time.
TEST_F(ServerTest, SavesWithTheFolderLockedElsewhereFailAtOnceAndQuestionsGoOn) {
  auto server = start({"--accept-terms"});
  auto held = FileLock::acquire(folder_, 0ms);
  ASSERT_TRUE(held.has_value()) << held.error().message;

  using Clock = std::chrono::steady_clock;
  std::vector<std::future<std::pair<std::optional<RawResponse>, Clock::duration>>> saves;
  for (int i = 0; i < 16; ++i) {
    saves.push_back(std::async(std::launch::async, [this] {
      const auto started = Clock::now();
      auto reply = exchange(web_port_, page_request("POST", "/api/settings", web_port_, R"({"endpoint_note":false})"));
      return std::pair{std::move(reply), Clock::now() - started};
    }));
  }
  // The question goes in once the saves are being served (the first has been answered).
  ASSERT_TRUE(wait_until([&] {
    return std::any_of(saves.begin(), saves.end(),
                       [](auto& save) { return save.wait_for(0s) == std::future_status::ready; });
  }));
  const auto asked = Clock::now();
  auto query = get("/api/query?q=What+is+ginger%3F", web_port_);
  const auto answered_in = Clock::now() - asked;
  ASSERT_TRUE(query);
  EXPECT_EQ(query->status, 200u);
  EXPECT_LT(answered_in, 10s);  // a save waiting on the lock held a worker 5 s: 16 of them, 20 s

  for (auto& save : saves) {
    auto [reply, took] = save.get();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200u) << reply->body;
    const Json body = Json::parse(reply->body);
    EXPECT_FALSE(body["saved"].get<bool>());
    EXPECT_EQ(body["save_error"], (folder_ / "config.md").string() + " was not saved: another program holds the lock on " +
                                      folder_.string() + "; try again once it has finished");
    EXPECT_LT(took, 4s);  // not the 5 s a save waited for the lock
  }

  held = fail("released");  // the other process lets go
  auto saved = exchange(web_port_, page_request("POST", "/api/settings", web_port_, R"({"endpoint_note":false})"));
  ASSERT_TRUE(saved);
  EXPECT_TRUE(Json::parse(saved->body)["saved"].get<bool>()) << saved->body;
  EXPECT_NE(config_text().find("endpoint_note: false"), std::string::npos);
}

TEST_F(ServerTest, StartupRefusals) {
  // Equal ports with the API on: --port names itself and the option to use instead.
  const struct {
    std::vector<std::string> arguments;
    std::string advice;
  } clashes[] = {
      {{"--no-open", "--port", "40000"},
       "--port 40000 sets both ports to 40000, which works only with the chat API off.\n"
       "Use --web-port 40000 instead (and --api-port with another port for the chat API).\n"},
      {{"--no-open", "--web-port", "40000", "--api-port", "40000"}, "Edit config.md and change one of them.\n"},
  };
  for (const auto& c : clashes) {
    ServerProcess clash(program_, c.arguments, folder_, "clash");
    EXPECT_EQ(clash.wait_for_exit(10s), 1);
    EXPECT_NE(clash.err().find("error: web_port and api_port are both 40000; they must differ.\n" + c.advice),
              std::string::npos)
        << clash.err();
  }

  // A second start on the same ports shows the running copy and ends with 0.
  auto server = start();
  ServerProcess second(program_, ports(), folder_, "second");
  EXPECT_EQ(second.wait_for_exit(20s), 0);
  EXPECT_NE(second.out().find("  Tolvaran is already running on this computer: http://127.0.0.1:" +
                              std::to_string(web_port_) + "/\n"),
            std::string::npos)
      << second.out() << second.err();
  EXPECT_TRUE(server->running());
}

TEST_F(ServerTest, ModuleFileCutShortUnderTheServerEndsItWithOneLine) {
  auto server = start({"--accept-terms"});
  // Another program cuts the loaded module short: the next question reads past its end.
  std::filesystem::resize_file(folder_ / "herbs-and-nutrients.qem", 0);
  (void)get("/api/query?q=What+are+the+benefits+of+ginger%3F", web_port_);
  EXPECT_EQ(server->wait_for_exit(20s), kChangedFileExitStatus) << server->out() << server->err();
  EXPECT_NE(server->err().find("herbs-and-nutrients.qem changed on disk while Tolvaran was reading it (cut short or "
                               "overwritten by another program); Tolvaran stops."),
            std::string::npos)
      << server->err();
}

TEST_F(ServerTest, ForeignProgramOnTheWebPortEndsWithOne) {
  // Another program holds the web port: it accepts connections and never answers.
  PortHolder holder(web_port_);
  ASSERT_TRUE(holder.holding());
  ServerProcess server(program_, ports(), folder_);
  EXPECT_EQ(server.wait_for_exit(60s), 1);
  EXPECT_NE(server.err().find("  Tolvaran could not start: port " + std::to_string(web_port_) +
                              " is in use by another program ("),
            std::string::npos)
      << server.err();
  EXPECT_EQ(server.out().find("LISTENING"), std::string::npos);
}

TEST_F(ServerTest, WildcardHostIsServedWithAWarning) {
  const std::string config = "host = 0.0.0.0\n";
  write("config.md", std::vector<std::uint8_t>(config.begin(), config.end()));
  auto server = start();
  EXPECT_NE(server->err().find("warning: listening on 0.0.0.0, which other computers may reach"), std::string::npos)
      << server->err();
  // It says what stays with this computer, not that everything is open.
  EXPECT_NE(server->err().find("only this computer can change settings, agree to the terms, save answers"),
            std::string::npos)
      << server->err();
  EXPECT_NE(server->out().find("  Web UI      http://0.0.0.0:" + std::to_string(web_port_) + "/\n"), std::string::npos);
  EXPECT_EQ(get("/v1/models", web_port_)->status, 200u);
}

// Without a desktop browser the opener fails or is missing: its own messages stay off the console
// and one line of the program's says where the page is, while the page is served meanwhile.
TEST_F(ServerTest, WithoutABrowserOneLineSaysWhereThePageIs) {
  const auto bin = folder_ / "bin";
  std::filesystem::create_directories(bin / "failing-opener");
  std::filesystem::create_directories(bin / "no-opener");
  const auto opened = folder_ / "opened";
  write_text("bin/failing-opener/xdg-open", "#!/bin/sh\necho \"$1\" > '" + opened.string() +
                                               "'\necho junk from the opener\necho more junk >&2\nexit 3\n");
  std::filesystem::permissions(bin / "failing-opener" / "xdg-open", std::filesystem::perms::owner_all);
  const std::string page = "http://127.0.0.1:" + std::to_string(web_port_) + "/";
  for (const char* path : {"failing-opener", "no-opener"}) {
    SCOPED_TRACE(path);
    std::vector<std::string> arguments = {"PATH=" + (bin / path).string(), program_.string(), "--open", "--port",
                                          std::to_string(web_port_), "--api-port", std::to_string(api_port_)};
    ServerProcess server("/usr/bin/env", arguments, folder_, path);
    ASSERT_TRUE(server.wait_until_listening(web_port_)) << server.err();
    EXPECT_TRUE(server.wait_for_output("  Open " + page + " in a browser.\n")) << server.out() << server.err();
    EXPECT_EQ(get("/v1/models", web_port_)->status, 200u);
    EXPECT_EQ(server.out().find("junk"), std::string::npos) << server.out();
    EXPECT_EQ(server.err().find("junk"), std::string::npos) << server.err();
    server.stop();
  }
  std::ifstream asked(opened);
  std::string address;
  std::getline(asked, address);
  EXPECT_EQ(address, page);
}

TEST_F(ServerTest, AHostThatCannotBeResolvedEndsAtOnce) {
  const std::string config = "host: no-such-host.invalid\n";
  write("config.md", std::vector<std::uint8_t>(config.begin(), config.end()));
  ServerProcess server(program_, ports(), folder_);
  EXPECT_EQ(server.wait_for_exit(10s), 1);
  EXPECT_NE(server.err().find("error: the host no-such-host.invalid cannot be resolved ("), std::string::npos)
      << server.err();
  EXPECT_EQ(server.err().find("in use"), std::string::npos) << server.err();
  EXPECT_EQ(server.out().find("LISTENING"), std::string::npos);
}

// Under a file-size limit of 3 KiB (set by the shell that starts the program), saves that
// would pass it fail as values: the program goes on serving and leaves no part of a file.
TEST_F(ServerTest, SavesBeyondTheFileSizeLimitFailAndServingGoesOn) {
  std::string config = "web_port: " + std::to_string(web_port_) + "\n";
  while (config.size() < 4000) config += "# a long comment that the settings file keeps as it is\n";
  write("config.md", std::vector<std::uint8_t>(config.begin(), config.end()));
  std::vector<std::string> arguments = {"-c", "ulimit -f 3 && exec \"$0\" \"$@\"", program_.string()};
  for (const std::string& argument : ports()) arguments.push_back(argument);
  arguments.push_back("--accept-terms");
  ServerProcess server("/bin/bash", arguments, folder_);
  ASSERT_TRUE(server.wait_until_listening(web_port_)) << server.err();

  auto settings = exchange(web_port_, page_request("POST", "/api/settings", web_port_, R"({"endpoint_note":false})"));
  ASSERT_TRUE(settings);
  ASSERT_EQ(settings->status, 200u) << settings->body;
  const Json reply = Json::parse(settings->body);
  EXPECT_FALSE(reply["saved"].get<bool>());
  EXPECT_NE(reply["save_error"].get<std::string>().find("File too large"), std::string::npos) << settings->body;
  EXPECT_EQ(config_text(), config);

  std::string question = "What are the benefits of ginger?";
  while (question.size() < 1900) question += " ginger";
  auto saved = exchange(web_port_, page_request("POST", "/api/save", web_port_, R"({"q":")" + question + R"("})"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 500u) << saved->body;
  EXPECT_NE(saved->body.find("File too large"), std::string::npos) << saved->body;
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "Saved Answers"));

  EXPECT_TRUE(server.running());
  EXPECT_EQ(get("/api/settings", web_port_)->status, 200u);
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    EXPECT_FALSE(entry.path().filename().string().starts_with("config.md.")) << entry.path();
}

TEST_F(ServerTest, AfterAnUpdateThePortsAreTriedAgain) {
  auto holder = std::make_unique<PortHolder>(web_port_);
  ASSERT_TRUE(holder->holding());
  std::vector<std::string> arguments = ports();
  arguments.push_back("--after-update");
  ServerProcess server(program_, arguments, folder_);
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(server.running());
  holder.reset();  // the old copy has ended
  EXPECT_TRUE(server.wait_until_listening(web_port_, 5s)) << server.err();
  EXPECT_TRUE(server.wait_until_listening(api_port_, 5s)) << server.err();
  EXPECT_EQ(get("/v1/models", api_port_)->status, 200u);
}

TEST_F(ServerTest, RestartSwitchesToTheNewerCopyInPlace) {
  place_copy("9.9.9", system_program(HANDOFF_STAND_IN));
  const auto recorded = folder_ / "stand-in-arguments";
  ::setenv("HANDOFF_STAND_IN_ARGUMENTS", recorded.c_str(), 1);
  auto server = start();
  ::unsetenv("HANDOFF_STAND_IN_ARGUMENTS");
  auto refused = exchange(web_port_, request("POST /api/program/restart HTTP/1.1",
                                             {"Host: 127.0.0.1", "Content-Type: text/plain", "Content-Length: 0"}));
  EXPECT_EQ(refused->status, 403u);

  auto restarting = exchange(web_port_, page_request("POST", "/api/program/restart", web_port_));
  ASSERT_TRUE(restarting);
  EXPECT_EQ(restarting->body, R"({"restarting":true,"version":"9.9.9"})");
  // The stand-in takes the server's place (same process) and ends with 0.
  EXPECT_EQ(server->wait_for_exit(10s), 0);
  EXPECT_NE(server->out().find("  switching to Tolvaran 9.9.9 ...\nstand-in ran\n"), std::string::npos) << server->out();
  std::ifstream in(recorded, std::ios::binary);
  const std::string arguments{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string expected;
  for (const std::string& argument : {std::string("--port"), std::to_string(web_port_), std::string("--api-port"),
                                      std::to_string(api_port_), std::string("--no-open"), std::string("--after-update"),
                                      std::string("--no-handoff")})
    expected += argument + '\0';
  EXPECT_EQ(arguments, expected);
}

TEST_F(ServerTest, HostileClientsAreRefusedAndServingGoesOn) {
  auto server = start({"--accept-terms"});
  const auto chat = [&](std::string body) {
    return request("POST /v1/chat/completions HTTP/1.1",
                   {"Host: 127.0.0.1:" + std::to_string(api_port_), "Content-Type: application/json",
                    "Content-Length: " + std::to_string(body.size())},
                   body);
  };

  EXPECT_EQ(exchange(web_port_, request("GET /api/modules HTTP/1.1", {"Host: evil.example:80"}))->status, 403u);
  EXPECT_EQ(exchange(api_port_, request("POST /v1/chat/completions HTTP/1.1",
                                        {"Host: 127.0.0.1", "Origin: https://evil.example", "Content-Length: 2"}, "{}"))
                ->status,
            403u);
  auto malformed = exchange(api_port_, chat("{\"messages\": ["));
  EXPECT_EQ(malformed->status, 400u);
  EXPECT_TRUE(Json::parse(malformed->body)["error"]["message"].get<std::string>().starts_with("bad json: "));
  auto too_large = exchange(api_port_, request("POST /v1/chat/completions HTTP/1.1",
                                               {"Host: localhost", "Content-Length: 4194305"}));
  EXPECT_EQ(too_large->status, 413u);
  EXPECT_TRUE(server->wait_for_output("  [413] POST /v1/chat/completions  ")) << server->out();

  {  // A body cut short: the client goes away, the server carries on.
    RawClient truncated(api_port_);
    truncated.send(request("POST /v1/chat/completions HTTP/1.1", {"Host: localhost", "Content-Length: 100"}) +
                   "{\"messages\":");
  }
  {  // Many connections opened and dropped, some with half a request.
    std::vector<RawClient> clients;
    for (int i = 0; i < 1000; ++i) {
      clients.emplace_back(web_port_);
      if (i % 3 == 0) clients.back().send("GET /api/modules HTTP/1.1\r\nHost: loc");
      if (i % 7 == 0) clients.back().reset();
    }
  }
  auto answer = exchange(api_port_, chat(R"({"messages":[{"role":"user","content":"What is ginger?"}]})"));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200u);
  EXPECT_EQ(Json::parse(answer->body)["object"], "chat.completion");
  EXPECT_TRUE(server->running());
}

// Chat bodies that once held a worker for minutes (an object of 426,000 keys) or about 105 MB
// (1.39 million empty objects) are refused at once, and questions beside them are answered.
TEST_F(ServerTest, OutsizedJsonBodiesHoldNoWorker) {
  auto server = start({"--accept-terms"});
  std::string keys = R"({"messages":[{"role":"user","content":"What is ginger?"}],"x":{)";
  for (int i = 0; i < 426'000; ++i) {  // keys of four base-36 digits, to fit 4 MB
    keys += i ? ",\"" : "\"";
    for (int digit = 0, rest = i; digit < 4; ++digit, rest /= 36) keys += "0123456789abcdefghijklmnopqrstuvwxyz"[rest % 36];
    keys += "\":0";
  }
  keys += "}}";
  std::string empties = R"({"messages":[{"role":"user","content":"What is ginger?"}],"x":[)";
  for (int i = 0; i < 1'390'000; ++i) empties += i ? ",{}" : "{}";
  empties += "]}";
  ASSERT_LT(keys.size(), 4'194'304u);
  ASSERT_LT(empties.size(), 4'194'304u);
  const auto chat = [](std::uint16_t port, std::string_view body) {
    return request("POST /v1/chat/completions HTTP/1.1",
                   {"Host: 127.0.0.1:" + std::to_string(port), "Content-Type: application/json",
                    "Content-Length: " + std::to_string(body.size())},
                   body);
  };
  // Eight at once, two of each shape on each port: as many as the two ports have workers.
  std::vector<RawClient> attackers;
  for (const std::uint16_t port : {api_port_, web_port_})
    for (const std::string* body : {&keys, &empties, &keys, &empties}) {
      attackers.emplace_back(port, 60s);
      ASSERT_TRUE(attackers.back().send(chat(port, *body)));
    }

  const auto start_time = std::chrono::steady_clock::now();
  const std::string question = R"({"messages":[{"role":"user","content":"What is ginger?"}]})";
  for (const std::uint16_t port : {api_port_, web_port_}) {
    RawClient client(port, 60s);
    ASSERT_TRUE(client.send(chat(port, question)));
    const auto answer = client.read_response();
    ASSERT_TRUE(answer) << port;
    EXPECT_EQ(answer->status, 200u);
  }
  // Parsing either body whole took minutes or hundreds of megabytes; refused, it takes
  // milliseconds even on a loaded machine under the sanitizers.
  EXPECT_LT(std::chrono::steady_clock::now() - start_time, 20s);
  for (RawClient& attacker : attackers) {
    const auto refused = attacker.read_response();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400u);
    const std::string message = Json::parse(refused->body)["error"]["message"];
    EXPECT_TRUE(message == "bad json: an object has more than 1000 members" ||
                message == "bad json: the document holds more than 100000 values")
        << message;
  }
  EXPECT_TRUE(server->running());
}

// The value of "Max open files" in /proc/PID/limits: the soft and the hard limit as text.
std::pair<std::string, std::string> open_file_limits_of(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("Max open files")) continue;
    std::istringstream fields(line.substr(std::string_view("Max open files").size()));
    std::pair<std::string, std::string> limits;
    fields >> limits.first >> limits.second;
    return limits;
  }
  return {};
}

TEST_F(ServerTest, StalledBodiesDelayNoOtherClient) {
  auto server = start({"--accept-terms"});
  const auto stalled = [](std::string_view target, std::uint16_t port) {
    return request("POST " + std::string(target) + " HTTP/1.1",
                   {"Host: 127.0.0.1:" + std::to_string(port), "Content-Type: application/json",
                    "Origin: http://127.0.0.1:" + std::to_string(port), "Content-Length: 1000"},
                   "{");
  };
  // Four bodies that never arrive on each route of each port: as many as a port has workers.
  std::vector<RawClient> holders;
  for (const auto& [target, port] : {std::pair<std::string_view, std::uint16_t>{"/v1/chat/completions", api_port_},
                                     {"/v1/chat/completions", web_port_},
                                     {"/api/settings", web_port_}})
    for (int i = 0; i < 4; ++i) {
      holders.emplace_back(port);
      ASSERT_TRUE(holders.back().send(stalled(target, port)));
    }
  std::this_thread::sleep_for(200ms);

  const auto start_time = std::chrono::steady_clock::now();
  const std::string chat = R"({"messages":[{"role":"user","content":"What is ginger?"}]})";
  for (const std::uint16_t port : {api_port_, web_port_}) {
    auto answer = exchange(port, page_request("POST", "/v1/chat/completions", port, chat));
    ASSERT_TRUE(answer) << port;
    EXPECT_EQ(answer->status, 200u);
  }
  auto query = get("/api/query?q=What+is+ginger%3F", web_port_);
  ASSERT_TRUE(query);
  EXPECT_EQ(query->status, 200u);
  // The stalled bodies' time-out is 30 s; the answers do not wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - start_time, 10s);
}

TEST_F(ServerTest, RaisesTheOpenFileLimitAndCapsConnections) {
  std::vector<std::string> arguments = {"--nofile=200:1024", program_.string()};
  for (const std::string& argument : ports()) arguments.push_back(argument);
  {
    ServerProcess server("/usr/bin/prlimit", arguments, folder_, "raised");
    ASSERT_TRUE(server.wait_until_listening(web_port_)) << server.err();
    EXPECT_EQ(open_file_limits_of(server.pid()), std::make_pair(std::string("1024"), std::string("1024")));
  }

  // At a hard limit of 200, each of the two listeners holds (200 - 64) / 2 = 68 connections.
  arguments[0] = "--nofile=200:200";
  ServerProcess server("/usr/bin/prlimit", arguments, folder_, "capped");
  ASSERT_TRUE(server.wait_until_listening(web_port_)) << server.err();
  std::this_thread::sleep_for(200ms);  // the probe connection of wait_until_listening has gone
  std::vector<RawClient> idle;
  for (int i = 0; i < 68; ++i) {
    idle.emplace_back(web_port_);
    ASSERT_TRUE(idle.back().send("GET /api/modules HTTP/1.1\r\nHost: loc"));
  }
  std::this_thread::sleep_for(200ms);
  const auto start_time = std::chrono::steady_clock::now();
  RawClient extra(web_port_);
  extra.send(request("GET /v1/models HTTP/1.1", {"Host: 127.0.0.1"}));
  if (const auto response = extra.read_response()) {
    EXPECT_EQ(response->status, 503u);
  }
  EXPECT_TRUE(extra.closed_by_server());
  EXPECT_LT(std::chrono::steady_clock::now() - start_time, 10s);  // not the 15 s head time-out
  EXPECT_EQ(get("/v1/models", api_port_)->status, 200u);         // the other listener has its own share

  idle.clear();
  EXPECT_TRUE(testing::wait_until([&] {
    const auto models = get("/v1/models", web_port_);
    return models && models->status == 200u;
  }));
  EXPECT_TRUE(server.running());
}

// A console that nobody reads: standard output is a pipe that is never emptied. The log lines
// of refused requests with long paths would fill it many times over; every request is still
// answered, and so is a question after them, since no request thread waits on the console.
TEST_F(ServerTest, QuestionsAreAnsweredWhileNobodyReadsTheConsole) {
  std::vector<std::string> arguments = ports();
  arguments.push_back("--accept-terms");
  ServerProcess server(program_, arguments, folder_, "unread", ServerOutput::unread_pipe);
  ASSERT_TRUE(server.wait_until_listening(web_port_)) << server.err();

  // A 64 KiB pipe holds about 280 of these lines cut short, and 16 of them whole.
  const std::string long_path = "/" + std::string(4'000, 'p');
  constexpr int kRefusals = 1'500;
  RawClient client(web_port_, 60s);
  for (int i = 0; i < kRefusals; ++i) {
    ASSERT_TRUE(client.send(page_request("GET", long_path, web_port_))) << i;
    const auto refused = client.read_response();
    ASSERT_TRUE(refused) << "request " << i << " was not answered";
    ASSERT_EQ(refused->status, 404u);
  }
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(client.send(page_request("GET", "/api/query?q=What+are+the+benefits+of+ginger%3F", web_port_)));
  const auto answer = client.read_response();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
  ASSERT_TRUE(answer) << "no answer after " << took.count() << " ms";
  EXPECT_EQ(answer->status, 200u);
  EXPECT_EQ(Json::parse(answer->body)["query"], "What are the benefits of ginger?");
  EXPECT_TRUE(server.running());
}

// A console whose pipe is full before the server starts: the banner cannot go out, and every
// request is answered all the same, since no line of a running server waits on the console.
TEST_F(ServerTest, RequestsAreAnsweredWhenTheConsoleIsFullFromTheStart) {
  std::vector<std::string> arguments = ports();
  arguments.push_back("--accept-terms");
  ServerProcess server(program_, arguments, folder_, "full", ServerOutput::full_pipe);
  ASSERT_TRUE(server.wait_until_listening(web_port_)) << server.err();
  for (const auto& [target, port] : {std::pair{"/api/query?q=What+are+the+benefits+of+ginger%3F", web_port_},
                                      std::pair{"/v1/models", api_port_}}) {
    const auto answer = get(target, port);
    ASSERT_TRUE(answer) << target << " was not answered";
    EXPECT_EQ(answer->status, 200u) << target;
  }
  EXPECT_TRUE(server.running());
}

// Standard output and standard error on one pipe that is full before the program starts (a
// supervisor that captures 2>&1 and stopped reading): the start-up lines before the banner
// cannot go out, and the server opens its ports and answers all the same.
TEST_F(ServerTest, OpensItsPortsWhenOutputAndErrorsShareAFullPipe) {
  std::vector<std::string> arguments = ports();
  arguments.push_back("--accept-terms");
  ServerProcess server(program_, arguments, folder_, "full-both", ServerOutput::full_pipe_for_both);
  ASSERT_TRUE(server.wait_until_listening(web_port_)) << "exit " << server.wait_for_exit(1s);
  const auto answer = get("/api/query?q=What+are+the+benefits+of+ginger%3F", web_port_);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, 200u);
  EXPECT_TRUE(server.running());
}

// A console whose reader goes away (`tolvaran | head`, a launcher that stops reading its log):
// the request log lines that follow are lost, and every question and chat is still answered.
TEST_F(ServerTest, ServingGoesOnAfterTheReaderOfTheConsoleGoesAway) {
  std::vector<std::string> arguments = ports();
  arguments.push_back("--accept-terms");
  ServerProcess server(program_, arguments, folder_, "closed", ServerOutput::read_pipe);
  ASSERT_TRUE(server.wait_until_listening(web_port_)) << server.err();
  ASSERT_TRUE(server.wait_for_output("  LISTENING\n")) << server.err();
  server.close_output();

  const std::string chat_body = R"({"messages":[{"role":"user","content":"What is ginger?"}]})";
  const std::string chat = request("POST /v1/chat/completions HTTP/1.1",
                                   {"Host: 127.0.0.1:" + std::to_string(api_port_), "Content-Type: application/json",
                                    "Content-Length: " + std::to_string(chat_body.size())},
                                   chat_body);
  for (int i = 0; i < 10; ++i) {
    const auto answer = get("/api/query?q=What+are+the+benefits+of+ginger%3F", web_port_);
    ASSERT_TRUE(answer) << "question " << i << " was not answered; exit " << server.wait_for_exit(5s);
    EXPECT_EQ(answer->status, 200u);
    const auto chatted = exchange(api_port_, chat);
    ASSERT_TRUE(chatted) << "chat " << i << " was not answered; exit " << server.wait_for_exit(5s);
    EXPECT_EQ(chatted->status, 200u);
  }
  EXPECT_TRUE(server.running());
}

// Standard output and standard error are one pipe that nobody reads, filled by the log lines
// of refused requests. A module file cut short under the server still ends it at once with its
// status: the last line, which cannot go out, is not waited for.
TEST_F(ServerTest, AModuleCutShortEndsTheServerAlsoWhenNobodyReadsItsErrors) {
  std::vector<std::string> arguments = ports();
  arguments.push_back("--accept-terms");
  ServerProcess server(program_, arguments, folder_, "full", ServerOutput::unread_pipe_for_both);
  ASSERT_TRUE(server.wait_until_listening(web_port_));
  const std::string long_path = "/" + std::string(4'000, 'p');
  RawClient client(web_port_, 60s);
  for (int i = 0; i < 600; ++i) {
    ASSERT_TRUE(client.send(page_request("GET", long_path, web_port_))) << i;
    ASSERT_TRUE(client.read_response()) << "request " << i << " was not answered";
  }
  // Full: no log line fits any more, let alone the longer last line.
  const std::size_t capacity = server.output_pipe_capacity();
  ASSERT_GT(capacity, 0u);
  ASSERT_TRUE(wait_until([&] { return server.unread_output_bytes() + 4096 >= capacity; }))
      << server.unread_output_bytes() << " of " << capacity;

  std::filesystem::resize_file(folder_ / "herbs-and-nutrients.qem", 0);
  const auto asked = std::chrono::steady_clock::now();
  (void)client.send(page_request("GET", "/api/query?q=What+are+the+benefits+of+ginger%3F", web_port_));
  EXPECT_EQ(server.wait_for_exit(30s), kChangedFileExitStatus)
      << "still running after "
      << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - asked).count() << " s";
}

}  // namespace
}  // namespace tolvaran::testing
