/*
 * Reports and changes the settings of the running program and records agreement to the terms. A
 * settings change is first checked as a whole, then stored in the shared AppState, then written to
 * the configuration file, and the reply is built from the state that results. Both handlers that
 * change something hold the settings_change mutex throughout, so memory and file are updated by
 * one request at a time. Switches and endpoint flags are stored for the running process, whereas
 * API listener changes are reported as needing a restart.
 */
#include "src/serve/settings_routes.h"

#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "base/platform/console_lines.h"
#include "base/text/printable_text.h"
#include "base/text/unicode.h"
#include "src/modules/json_members.h"
#include "src/modules/module_file.h"
#include "src/shell/config_writer.h"
#include "src/shell/program_version.h"

namespace tolvaran {

namespace {

constexpr std::string_view kWholePortMessage = "The port must be a whole number from 1024 to 65535.";

HttpResponse refuse_web_port(std::uint64_t port) {
  return flat_error(400, fmt::format("Port {} is the one this page uses. Choose a different port.", port));
}

// Compares what is set with what was opened at start. Running on 27495 with 27500 set needs a
// restart, and so does any difference between running and enabled. With the API neither running
// nor enabled the port does not matter, and the answer is false.
bool restart_needed(const AppState& state) {
  const bool enabled = state.api_enabled.load();
  if (state.api_running && enabled) return state.api_port.load() != state.api_bound_port;
  return state.api_running || enabled;
}

const char* flag_text(bool value) { return value ? "true" : "false"; }

// The port the request asks for, or the refusal.
std::variant<std::uint16_t, HttpResponse> requested_api_port(const AppState& state, const Json& body) {
  const Json* member = object_member(body, "api_port");
  // A missing or null port keeps the current one and is not checked here. That is why
  // handle_settings_post compares the final port with the web port again: a request may enable the
  // API while the stored port clashes.
  if (!member || member->is_null()) return state.api_port.load();
  if (member->is_number_unsigned()) {
    const std::uint64_t port = member->get<std::uint64_t>();
    // Tested before the range, so a web port below 1024 still gets the message about the clash.
    // Both tests use the 64-bit value: narrowed first, 93031 would wrap to 27495 and pass.
    if (port == state.web_port) return refuse_web_port(port);
    if (port >= 1024 && port <= 65535) return static_cast<std::uint16_t>(port);
  }
  // Negative numbers, fractions, strings and whole numbers outside the range all end here.
  return flat_error(400, kWholePortMessage);
}

}  // namespace

JsonDocument build_settings_json(const AppState& state) {
  const UpdateSwitches switches = state.updates->switches();
  JsonDocument reply(Json::object());
  Json& body = reply.json();
  json_member(body, "check_app_updates") = switches.check_app_updates;
  json_member(body, "check_new_modules") = switches.check_new_modules;
  json_member(body, "check_module_updates") = switches.check_module_updates;
  json_member(body, "show_products") = state.show_products;
  json_member(body, "endpoint_note") = state.endpoint_note.load();
  json_member(body, "endpoint_json") = state.endpoint_json.load();
  json_member(body, "terms_accepted") = state.terms_accepted.load();
  json_member(body, "terms_edition") = kTermsEdition;
  json_member(body, "api_enabled") = state.api_enabled.load();
  json_member(body, "api_port") = state.api_port.load();
  json_member(body, "default_api_port") = kDefaultApiPort;
  // The outer members show what is set; this object shows what the process opened at start. The
  // two can differ until the next start.
  Json& running = json_member(body, "running") = Json::object();
  json_member(running, "api_enabled") = state.api_running;
  // Null, not a port number, when no API listener is running, so that the page does not show a
  // port nobody serves.
  json_member(running, "api_port") = state.api_running ? Json(state.api_bound_port) : Json(nullptr);
  json_member(running, "web_port") = state.web_port;
  json_member(running, "host") = state.host;
  json_member(body, "restart_needed") = restart_needed(state);
  json_member(body, "config_file") = utf8_lossy(state.config_file.string());
  return reply;
}

HttpResponse handle_settings_post(AppState& state, const Json* body) {
  if (!body || !body->is_object()) return flat_error(400, "the settings could not be read");
  // Held until the reply is built. Without it, two requests could both start from the same old
  // values, and the file could end up with a different mix than memory.
  const std::lock_guard change(state.settings_change);
  auto port = requested_api_port(state, *body);
  if (auto* refusal = std::get_if<HttpResponse>(&port)) return std::move(*refusal);
  const std::uint16_t api_port = std::get<std::uint16_t>(port);

  // The current values are the defaults for members that the request leaves out, so a request may
  // send only the setting it changes.
  const UpdateSwitches current = state.updates->switches();
  const UpdateSwitches switches{boolean_member(*body, "check_app_updates", current.check_app_updates),
                                boolean_member(*body, "check_new_modules", current.check_new_modules),
                                boolean_member(*body, "check_module_updates", current.check_module_updates)};
  const bool api_enabled = boolean_member(*body, "api_enabled", state.api_enabled.load());
  const bool endpoint_note = boolean_member(*body, "endpoint_note", state.endpoint_note.load());
  const bool endpoint_json = boolean_member(*body, "endpoint_json", state.endpoint_json.load());
  // The pair that the next start would open must be usable, not only the field sent.
  if (api_enabled && api_port == state.web_port) return refuse_web_port(api_port);

  // Every refusal lies above this line, so a refused request changes nothing.
  state.endpoint_note.store(endpoint_note);
  state.endpoint_json.store(endpoint_json);
  // The new switches must be in place before the check is started, or it could run with the old
  // ones.
  apply_update_switches(*state.updates, switches);
  spawn_update_check(state.updates);
  // Storing these two does not open or close a listener; restart_needed turns the difference into
  // a hint for the page.
  state.api_enabled.store(api_enabled);
  state.api_port.store(api_port);

  const std::vector<ConfigPair> pairs = {
      {"check_app_updates", flag_text(switches.check_app_updates)},
      {"check_new_modules", flag_text(switches.check_new_modules)},
      {"check_module_updates", flag_text(switches.check_module_updates)},
      {"api_enabled", flag_text(api_enabled)},
      {"endpoint_note", flag_text(endpoint_note)},
      {"endpoint_json", flag_text(endpoint_json)},
      {"api_port", std::to_string(api_port)},
  };
  // A one-run command-line override stays out of config.md unless this request changed it.
  const std::vector<ConfigPair> kept = drop_unchanged_overrides(state.startup_settings, pairs);
  // A failed save does not undo the change or turn the reply into an error. The settings hold for
  // this run, and the page learns from "saved" and "save_error" that they were not written.
  const Result<void> saved = save_config_md(state.config_file, kept);

  JsonDocument reply = build_settings_json(state);
  json_member(reply.json(), "saved") = saved.has_value();
  if (!saved) {
    json_member(reply.json(), "save_error") = saved.error().message;
    print_console_text(ConsoleStream::error,
                       fmt::format("warning: settings not saved: {}\n", printable_text(saved.error().message)));
  }
  return send_json(200, reply);
}

HttpResponse handle_terms_accept(AppState& state) {
  const std::lock_guard change(state.settings_change);
  // Set before saving, so the agreement holds for this run even when the file cannot be written;
  // the reply then carries "saved" as false.
  state.terms_accepted.store(true);
  // The edition number is stored instead of a plain true, so the file tells which edition was
  // agreed to.
  const std::vector<ConfigPair> pairs = {
      {"terms_accepted", std::to_string(kTermsEdition)},
      {"terms_accepted_on", fmt::format("{} UTC, Tolvaran {}", format_current_date(), kProgramVersion)},
  };
  const Result<void> saved = save_config_md(state.config_file, pairs);
  if (!saved)
    print_console_text(
        ConsoleStream::error,
        fmt::format("warning: the agreement could not be saved: {}\n", printable_text(saved.error().message)));
  JsonDocument reply(Json::object());
  json_member(reply.json(), "terms_accepted") = true;
  json_member(reply.json(), "saved") = saved.has_value();
  return send_json(200, reply);
}

}  // namespace tolvaran
