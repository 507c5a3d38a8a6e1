/*
 * Runs requests through route_request() without a socket. SetUp() fills an AppState by hand, a
 * test describes its request as a plain Request, and send() turns that into the head and body
 * reader the router takes. Tests may change state_ before they send, and afterwards body_reads_
 * tells how often the last request's body was asked for.
 */
#pragma once
// An AppState over an empty knowledge base with its config.md in a temporary folder, and
// requests built the way the page sends them.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "src/serve/app_state.h"
#include "src/serve/request_loop.h"
#include "tests/support/temp_folder.h"

namespace tolvaran::testing {

class AppStateTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    state_ = make_state({});
  }

  std::shared_ptr<AppState> make_state(const CommandLine& command_line) {
    config_file_ = folder_ / "config.md";
    const ConfigRead read = read_config_md(config_file_);
    auto state = std::make_shared<AppState>();
    state->startup_settings = apply_command_line(read, command_line);
    const Settings& s = state->startup_settings.settings;
    state->config_file = config_file_;
    state->modules_dir = folder_;
    state->host = "127.0.0.1";
    state->product_catalogue = &built_in_product_catalogue();
    // The addresses are on this computer, so an update check that a test sets off contacts no
    // outside server.
    state->updates = std::make_shared<UpdateState>(
        "http://127.0.0.1:9/versions.json", "http://127.0.0.1:9/modules.json",
        UpdateSwitches{s.check_app_updates, s.check_new_modules, s.check_module_updates},
        std::vector<InstalledModule>{}, command_line.no_update_check);
    state->knowledge = std::make_shared<const KnowledgeBase>();
    state->web_port = s.web_port;
    state->api_port = s.api_port;
    // No listener is started, so the configured port stands as the bound one and the API is simply
    // marked as running.
    state->api_bound_port = s.api_port;
    state->api_running = true;
    state->api_enabled = s.api_enabled;
    state->endpoint_note = s.endpoint_note;
    state->endpoint_json = s.endpoint_json;
    // Lets requests past the terms gate; tests of that gate clear it again.
    state->terms_accepted = true;
    return state;
  }

  struct Request {
    std::string method = "GET";
    std::string target = "/";
    std::vector<HttpHeader> headers = {{"Host", "127.0.0.1:8080"}};
    std::string body;
    bool body_fails = false;
    std::string peer = "127.0.0.1";
    // Not derived from body: a test can declare a length without sending it, or send a long body
    // undeclared.
    std::optional<std::uint64_t> content_length;
  };

  // Passes the same-page gate as it stands. Tests spoil one header by index, so the order matters:
  // 0 Host, 1 Content-Type, 2 Origin, 3 Sec-Fetch-Site.
  static Request page_post(std::string target, std::string body = "{}") {
    Request request;
    request.method = "POST";
    request.target = std::move(target);
    request.headers = {{"Host", "127.0.0.1:8080"},
                       {"Content-Type", "application/json"},
                       {"Origin", "http://127.0.0.1:8080"},
                       {"Sec-Fetch-Site", "same-origin"}};
    request.body = std::move(body);
    return request;
  }

  static RequestHead head_of(const Request& request) {
    RequestHead head;
    head.method = request.method;
    head.target = request.target;
    head.headers = request.headers;
    head.peer_address = request.peer;
    head.content_length = request.content_length;
    return head;
  }

  HttpResponse send(const Request& request, bool is_api_port = false) {
    const RequestHead head = head_of(request);
    body_reads_ = 0;
    const BodyReader reader = [&](std::size_t limit) -> Result<std::string> {
      ++body_reads_;
      if (request.body_fails) return fail("the client went away");
      // Cut at the limit without an error, so the router has to tell an oversized body by the
      // number of bytes it gets.
      return request.body.substr(0, limit);
    };
    return route_request(state_, *state_->snapshot(), head, reader, is_api_port);
  }

  static nlohmann::ordered_json json_of(const HttpResponse& response) {
    return nlohmann::ordered_json::parse(response.body);
  }

  std::string config_text() {
    const auto bytes = read(config_file_);
    return std::string(bytes.begin(), bytes.end());
  }

  std::shared_ptr<AppState> state_;
  std::filesystem::path config_file_;
  int body_reads_ = 0;
};

}  // namespace tolvaran::testing
