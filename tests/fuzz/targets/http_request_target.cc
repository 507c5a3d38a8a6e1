// Raw bytes sent to the service: the first byte picks the page port or the API port, the rest
// goes on the wire as one client's whole stream. The service runs for the life of the process
// on loopback ports with an empty module set and a folder of its own; update addresses point at
// a closed local port, so no route reaches the network.
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "src/render/product_catalogue.h"
#include "src/serve/app_state.h"
#include "src/serve/http/http_listener.h"
#include "src/serve/request_loop.h"
#include "src/shell/command_line.h"
#include "src/shell/effective_settings.h"
#include "src/shell/settings.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/serve/http/raw_client.h"

namespace tolvaran::fuzz {
namespace {

class LoopbackService {
 public:
  LoopbackService()
      : folder_(std::filesystem::temp_directory_path() /
                ("tolvaran-fuzz-service-" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(folder_);
    state_ = std::make_shared<AppState>();
    state_->startup_settings = apply_command_line(read_config_text(""), CommandLine{});
    const Settings& settings = state_->startup_settings.settings;
    state_->config_file = folder_ / "config.md";
    state_->modules_dir = folder_;
    state_->host = "127.0.0.1";
    state_->product_catalogue = &built_in_product_catalogue();
    state_->updates = std::make_shared<UpdateState>(
        "http://127.0.0.1:9/versions.json", "http://127.0.0.1:9/modules.json",
        UpdateSwitches{settings.check_app_updates, settings.check_new_modules, settings.check_module_updates},
        std::vector<InstalledModule>{});
    state_->knowledge = std::make_shared<const KnowledgeBase>();
    state_->api_running = true;
    state_->api_enabled = true;
    state_->terms_accepted = true;
    for (const bool is_api_port : {false, true}) {
      ListenerOptions options;
      options.timeouts = {std::chrono::seconds(2), std::chrono::seconds(2), std::chrono::seconds(2)};
      options.body_wanted = [state = state_, is_api_port](const RequestHead& head) {
        return route_body_limit(*state, head, is_api_port);
      };
      auto listener = HttpListener::open("127.0.0.1", 0, options);
      fuzz_expect(listener.has_value(), "the service opens a loopback port");
      listeners_.push_back(*listener);
      (is_api_port ? state_->api_bound_port : state_->web_port) = (*listener)->port();
      if (is_api_port) state_->api_port = (*listener)->port();
      for (int k = 0; k < 2; ++k) {
        workers_.emplace_back([listener = *listener, state = state_, is_api_port] {
          handle_requests(*listener, state, is_api_port);
        });
      }
    }
  }
  ~LoopbackService() {
    for (const auto& listener : listeners_) listener->stop();
    for (auto& worker : workers_) worker.join();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::uint16_t port(bool api) const { return listeners_[api ? 1 : 0]->port(); }

 private:
  std::filesystem::path folder_;
  std::shared_ptr<AppState> state_;
  std::vector<std::shared_ptr<HttpListener>> listeners_;
  std::vector<std::thread> workers_;
};

}  // namespace

void fuzz_http_request(std::span<const std::uint8_t> data) {
  static LoopbackService service;
  if (data.empty()) return;
  testing::RawClient client(service.port((data[0] & 1) != 0), std::chrono::seconds(3));
  if (!client.connected()) return;
  client.send(as_text(data.subspan(1)));
  client.shutdown_send();
  // Every answer the service gives to the stream, until it closes the connection.
  for (int answers = 0; answers < 1000 && client.read_response(); ++answers) {
  }
}

}  // namespace tolvaran::fuzz
