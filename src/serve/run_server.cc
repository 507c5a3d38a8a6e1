#include "src/serve/run_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <fmt/format.h>

#include "base/platform/console.h"
#include "base/platform/console_lines.h"
#include "base/platform/process.h"
#include "base/platform/resource_limits.h"
#include "base/text/printable_text.h"
#include "src/modules/module_listing.h"
#include "src/serve/app_state.h"
#include "src/serve/http/http_client.h"
#include "src/serve/http/http_listener.h"
#include "src/serve/request_gates.h"
#include "src/serve/request_loop.h"
#include "src/updates/module_recheck.h"
#include "src/updates/update_check.h"
#include "src/updates/update_state.h"

namespace tolvaran {

namespace {

using namespace std::chrono_literals;

constexpr int kThreadsPerListener = 4;
// Connections one listener holds at once, at most; fewer when the open-file limit is low.
constexpr std::size_t kMaxConnectionsPerListener = 1024;
// Descriptors kept free of connections for the program's own files: modules, config.md,
// saved answers, downloads and the browser it starts.
constexpr std::uint64_t kReservedDescriptors = 64;
constexpr std::size_t kProbeBodyLimit = 10 * 1024 * 1024;

// Every line of the server, the ones before its listeners open included, goes through the
// console writer: a console that nobody reads must not keep the ports closed.
void print_error_text(std::string text) { print_console_text(ConsoleStream::error, std::move(text)); }
void print_output_text(std::string text) { print_console_text(ConsoleStream::output, std::move(text)); }

bool is_wildcard_host(std::string_view host) { return host == "0.0.0.0" || host == "::" || host == "[::]"; }

bool is_loopback_host(std::string_view host) {
  return host == "localhost" || is_loopback_peer(host) || host == "[::1]";
}

// Opens the page in the desktop's browser. The opener's own complaints stay off the console:
// when it cannot start or fails (no desktop, no browser), one line says where the page is.
void launch_browser(const std::string& url) {
  const std::string note = fmt::format("  Open {} in a browser.\n", url);
  const std::vector<std::string> arguments = {url};
  const Result<void> started = start_detached_command("xdg-open", arguments, [note](int exit_code) {
    if (exit_code != 0) print_console_text(ConsoleStream::output, note);
  });
  if (!started) print_console_text(ConsoleStream::output, note);
}

// Opens the browser once the web listener accepts connections, or warns after 60 seconds.
void wait_then_open_browser(std::string host, std::uint16_t port, std::string web_url) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  const std::string browser_url = fmt::format("http://{}/", bind_address(local_host_for(host), port));
  for (;;) {
    boost::asio::io_context context;
    boost::asio::ip::tcp::resolver resolver(context);
    boost::system::error_code error;
    const auto endpoints = resolver.resolve(local_host_for(host), std::to_string(port), error);
    if (!error) {
      boost::asio::ip::tcp::socket socket(context);
      boost::asio::connect(socket, endpoints, error);
      if (!error) {
        socket.close(error);
        launch_browser(browser_url);
        return;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      print_console_text(
          ConsoleStream::error,
          fmt::format("warning: server did not start listening within 60s; open {} manually\n", web_url));
      return;
    }
    std::this_thread::sleep_for(200ms);
  }
}

// The error text when the bind host has no address to listen on, else nothing. A name that
// cannot be resolved is a setting to correct, not a busy port to wait out.
std::optional<std::string> unresolvable_host(const std::string& host, std::uint16_t port) {
  boost::asio::io_context context;
  boost::asio::ip::tcp::resolver resolver(context);
  boost::system::error_code error;
  const auto endpoints = resolver.resolve(host, std::to_string(port),
                                          boost::asio::ip::tcp::resolver::passive |
                                              boost::asio::ip::tcp::resolver::numeric_service,
                                          error);
  if (!error && !endpoints.empty()) return std::nullopt;
  return error ? error.message() : std::string("it has no address");
}

// Raises the open-file limit as far as allowed and shares what it gives, less a reserve for the
// program's own files, among the listeners.
std::size_t connections_per_listener(int listeners) {
  auto limit = raise_open_file_limit();
  if (!limit) {
    print_error_text(fmt::format("warning: {}\n", limit.error().message));
    limit = open_file_limit();
  }
  if (!limit) return kMaxConnectionsPerListener;
  const std::uint64_t usable = limit->soft > 2 * kReservedDescriptors ? limit->soft - kReservedDescriptors
                                                                      : limit->soft / 2;
  return static_cast<std::size_t>(std::min<std::uint64_t>(kMaxConnectionsPerListener, usable / listeners));
}

ListenerOptions listener_options(const std::shared_ptr<AppState>& state, std::size_t max_connections,
                                 bool is_api_port) {
  ListenerOptions options;
  options.max_connections = max_connections;
  options.body_wanted = [state, is_api_port](const RequestHead& head) {
    return route_body_limit(*state, head, is_api_port);
  };
  return options;
}

// Opens a listener, retrying every 250 ms until `retry_for` has passed.
Result<std::shared_ptr<HttpListener>> open_listener(const std::string& host, std::uint16_t port,
                                                    std::chrono::milliseconds retry_for,
                                                    const ListenerOptions& options) {
  const auto deadline = std::chrono::steady_clock::now() + retry_for;
  for (;;) {
    auto listener = HttpListener::open(host, port, options);
    if (listener || std::chrono::steady_clock::now() >= deadline) return listener;
    std::this_thread::sleep_for(250ms);
  }
}

// The web port is held: a running copy of this program answers its module list with the
// program version; anything else is another program.
int report_busy_web_port(const ServeConfig& config, const std::string& listener_error) {
  const std::string base_address = fmt::format("http://{}/", bind_address(local_host_for(config.host), config.web_port));
  const auto answer = http_get(base_address + "api/modules", 3000ms, kProbeBodyLimit);
  const bool ours = answer && answer->status < 400 && answer->body.find("app_version") != std::string::npos;
  if (ours) {
    print_output_text(fmt::format("\n  Tolvaran is already running on this computer: {}\n", base_address));
    print_output_text("  Showing that copy. This window closes by itself.\n");
    if (config.open_browser) launch_browser(base_address);
    std::this_thread::sleep_for(6s);
    return 0;
  }
  print_error_text(fmt::format("\n  Tolvaran could not start: port {} is in use by another program ({}).\n", config.web_port,
                               listener_error));
  print_error_text("  Close that program, or change web_port in config.md (beside Tolvaran),\n");
  print_error_text("  then start Tolvaran again. This window closes in 30 seconds.\n");
  std::this_thread::sleep_for(30s);
  return 1;
}

void print_banner(const ServeConfig& config, bool api_running, const std::string& web_url,
                  const std::string& api_base_url) {
  const std::string rule(68, '=');
  std::string text = rule + "\n  LISTENING\n" + rule + "\n";
  text += fmt::format("  Web UI      {}\n", web_url);
  if (api_running) {
    text += fmt::format("  OpenAI API  {}\n\n", api_base_url);
    text += "  The API behaves like an OpenAI model. Point any compatible\n  client at it:\n\n";
    text += fmt::format("      Base URL : {}\n", api_base_url);
    text += "      API key  : any non-empty string\n      Model    : qea-knowledge-base\n";
  } else if (config.api_enabled) {
    text += fmt::format("  OpenAI API  NOT RUNNING (port {} is in use)\n", config.api_port);
  } else {
    text += "  OpenAI API  off (switch it on in Settings, the gear icon)\n";
  }
  text += "\n  Settings: the gear icon in the web UI, or config.md.\n  Press Ctrl+C to stop.\n";
  text += rule + "\n\n";
  // The listeners are open: like every line of a running server, the banner must not wait on a
  // console that nobody reads, or the workers would never start.
  print_console_text(ConsoleStream::output, std::move(text));
}

// A request that fails unexpectedly is answered 500 by the transport; the thread goes on.
void run_listener_thread(std::shared_ptr<HttpListener> listener, std::shared_ptr<AppState> state, bool is_api_port) {
  for (;;) {
    try {
      handle_requests(*listener, state, is_api_port);
      return;
    } catch (const std::exception& failure) {
      // Through the console writer, like every line of a running server: a standard error
      // that nobody reads must not hold this thread.
      print_console_text(ConsoleStream::error,
                         fmt::format("  request failure: {}\n  a request failed unexpectedly; Tolvaran carries on.\n",
                                     printable_text(failure.what())));
    }
  }
}

}  // namespace

std::string bind_address(std::string_view host, std::uint16_t port) {
  const bool ipv6 = host.find(':') != std::string_view::npos && !host.starts_with('[');
  return ipv6 ? fmt::format("[{}]:{}", host, port) : fmt::format("{}:{}", host, port);
}

std::string local_host_for(std::string_view host) {
  return is_wildcard_host(host) ? std::string("127.0.0.1") : std::string(host);
}

int run_server(KnowledgeBase base, const ProductCatalogue& catalogue, const ServeConfig& config,
               EffectiveSettings startup_settings, std::vector<std::string> program_arguments) {
  // The page and the chat API share nothing but their gates, yet the settings window, its
  // API-port field and the restart check all rest on two ports: --port cannot combine them.
  if (config.api_enabled && config.web_port == config.api_port) {
    print_error_text(fmt::format("error: web_port and api_port are both {}; they must differ.\n", config.web_port));
    if (config.ports_from_port_option)
      print_error_text(fmt::format("--port {0} sets both ports to {0}, which works only with the chat API off.\n"
                                   "Use --web-port {0} instead (and --api-port with another port for the chat API).\n",
                                   config.web_port));
    else
      print_error_text("Edit config.md and change one of them.\n");
    return 1;
  }
  auto knowledge = std::make_shared<const KnowledgeBase>(std::move(base));
  auto updates = std::make_shared<UpdateState>(
      config.update_url, config.modules_url,
      UpdateSwitches{config.check_app_updates, config.check_new_modules, config.check_module_updates},
      list_module_infos(*knowledge), config.update_checks_off_for_run);
  try {
    std::thread(run_update_thread, updates).detach();
  } catch (const std::system_error& failure) {
    print_error_text(fmt::format("failed to spawn thread: {}\n", failure.what()));
    return 1;
  }

  if (const auto reason = unresolvable_host(config.host, config.web_port)) {
    print_error_text(fmt::format("error: the host {} cannot be resolved ({}), so the server cannot listen on it.\n"
                                 "       Change host in config.md (beside Tolvaran) to an address of this computer,\n"
                                 "       such as 127.0.0.1, then start Tolvaran again.\n",
                                 config.host, *reason));
    return 1;
  }
  if (!is_loopback_host(config.host))
    print_error_text(fmt::format(
        "warning: listening on {}, which other computers may reach: one that addresses this computer by its IP "
        "address can open the page, ask questions (also through the chat API) and read the settings. Requests that "
        "name it by another host name are refused, and only this computer can change settings, agree to the terms, "
        "save answers, download or restart.\n",
        config.host));

  // The request gates read the state from the first request on; it is filled in below.
  auto state = std::make_shared<AppState>();
  state->terms_accepted = config.terms_accepted;
  const std::size_t max_connections = connections_per_listener(config.api_enabled ? 2 : 1);

  auto web = open_listener(config.host, config.web_port, config.after_update ? 20000ms : 0ms,
                           listener_options(state, max_connections, false));
  if (config.after_update) std::this_thread::sleep_for(250ms);
  if (!web) return report_busy_web_port(config, web.error().message);

  std::shared_ptr<HttpListener> api;
  if (config.api_enabled) {
    auto opened = open_listener(config.host, config.api_port, config.after_update ? 10000ms : 0ms,
                                listener_options(state, max_connections, true));
    if (opened) {
      api = std::move(*opened);
    } else {
      const std::string address = bind_address(config.host, config.api_port);
      // The web listener is open: this goes through the console writer too.
      print_console_text(ConsoleStream::error,
                         fmt::format("error: cannot open the local endpoint on {}: {}\n"
                                     "       Another program is using port {}. Choose a different\n"
                                     "       port in Settings (the gear icon) or in config.md, then restart.\n",
                                     address, opened.error().message, config.api_port));
    }
  }

  const std::string web_url = fmt::format("http://{}/", bind_address(config.host, config.web_port));
  const std::string api_base_url = fmt::format("http://{}/v1", bind_address(config.host, config.api_port));
  print_banner(config, api != nullptr, web_url, api_base_url);

  state->modules_dir = config.modules_dir;
  state->host = config.host;
  state->config_file = config.config_file;
  state->product_catalogue = &catalogue;
  state->updates = updates;
  state->module_key = config.module_key;
  state->knowledge = knowledge;
  state->api_running = api != nullptr;
  state->api_bound_port = config.api_port;
  state->web_port = config.web_port;
  state->api_port = config.api_port;
  state->show_products = config.show_products;
  state->endpoint_note = config.endpoint_note;
  state->endpoint_json = config.endpoint_json;
  state->api_enabled = config.api_enabled;
  state->startup_settings = std::move(startup_settings);
  state->program_arguments = std::move(program_arguments);
  knowledge.reset();

  std::vector<std::thread> threads;
  try {
    if (config.open_browser) std::thread(wait_then_open_browser, config.host, config.web_port, web_url).detach();

    std::thread(run_module_recheck_thread, state, state->updates).detach();
    for (int i = 0; i < kThreadsPerListener; ++i) threads.emplace_back(run_listener_thread, *web, state, false);
    if (api)
      for (int i = 0; i < kThreadsPerListener; ++i) threads.emplace_back(run_listener_thread, api, state, true);
  } catch (const std::system_error& failure) {
    print_error_text(fmt::format("failed to spawn thread: {}\n", failure.what()));
    (void)drain_console_text(std::chrono::seconds(1));
    std::fflush(nullptr);
    std::_Exit(1);  // threads already serving cannot be stopped one by one
  }
  for (std::thread& thread : threads) thread.join();
  return 0;
}

}  // namespace tolvaran
