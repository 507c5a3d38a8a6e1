/*
 * Lays the command line over the settings read from the file and prepares the result for a run.
 * apply_command_line marks in sources which fields the command line set, and both
 * drop_unchanged_overrides and build_serve_config rely on those marks. An override that changed a
 * field without marking it could be saved to the file, or have its empty address replaced by the
 * default.
 */
#include "src/shell/effective_settings.h"

#include <fmt/format.h>

namespace tolvaran {
namespace {

const char* switch_text(bool on) { return on ? "true" : "false"; }

// The effective address: the command-line value whenever given (even empty), else the file's
// value when not empty, else the update endpoint.
std::string effective_address(const std::string& value, SettingSource source) {
  if (source == SettingSource::command_line || !value.empty()) return value;
  return std::string(kUpdateEndpoint);
}

}  // namespace

EffectiveSettings apply_command_line(const ConfigRead& read, const CommandLine& command_line) {
  // Both copies start equal; the overrides below change settings, while file keeps what was read.
  EffectiveSettings out{.settings = read.settings, .file = read.settings, .sources = read.sources};
  Settings& s = out.settings;
  const auto override_field = [&](std::string_view field) { out.sources.set(field, SettingSource::command_line); };

  // Presence decides, not the value, so port 0 overrides too. A port that could not be parsed is
  // absent and leaves the file's value in force.
  if (command_line.web_port) {
    s.web_port = *command_line.web_port;
    override_field("web_port");
  }
  if (command_line.api_port) {
    s.api_port = *command_line.api_port;
    override_field("api_port");
  }
  if (command_line.open) {
    s.open_browser = *command_line.open;
    override_field("open_browser");
  }
  // One switch covers three fields, and each needs its own mark because a save looks them up by
  // key.
  if (command_line.no_update_check) {
    s.check_app_updates = s.check_new_modules = s.check_module_updates = false;
    override_field("check_app_updates");
    override_field("check_new_modules");
    override_field("check_module_updates");
  }
  if (command_line.update_url) {
    s.update_url = *command_line.update_url;
    override_field("update_url");
  }
  if (command_line.modules_url) {
    s.modules_url = *command_line.modules_url;
    override_field("modules_url");
  }
  return out;
}

// The text must have the same form as the pairs being saved, since drop_unchanged_overrides
// compares strings. A key not listed gives nothing, which equals no pair value, so its pair is
// kept.
std::optional<std::string> config_value_text(const Settings& s, std::string_view key) {
  if (key == "web_port") return fmt::format("{}", s.web_port);
  if (key == "api_port") return fmt::format("{}", s.api_port);
  if (key == "terms_accepted") return fmt::format("{}", s.terms_accepted);
  if (key == "host") return s.host;
  if (key == "update_url") return s.update_url;
  if (key == "modules_url") return s.modules_url;
  if (key == "open_browser") return switch_text(s.open_browser);
  if (key == "check_app_updates") return switch_text(s.check_app_updates);
  if (key == "check_new_modules") return switch_text(s.check_new_modules);
  if (key == "check_module_updates") return switch_text(s.check_module_updates);
  if (key == "show_products") return switch_text(s.show_products);
  if (key == "api_enabled") return switch_text(s.api_enabled);
  if (key == "endpoint_note") return switch_text(s.endpoint_note);
  if (key == "endpoint_json") return switch_text(s.endpoint_json);
  return std::nullopt;
}

std::vector<ConfigPair> drop_unchanged_overrides(const EffectiveSettings& effective,
                                                 std::span<const ConfigPair> pairs) {
  std::vector<ConfigPair> out;
  for (const ConfigPair& pair : pairs) {
    // With 8080 in the file and --web-port 9000, saving web_port as 9000 is dropped, so the
    // override for this run stays out of the file; saving 9100 is kept as a real change.
    const bool override_kept = effective.sources.of(pair.key) == SettingSource::command_line &&
                               config_value_text(effective.settings, pair.key) == pair.value;
    if (!override_kept) out.push_back(pair);
  }
  return out;
}

ServeConfig build_serve_config(const EffectiveSettings& effective, const CommandLine& command_line,
                               const std::filesystem::path& config_folder,
                               const std::filesystem::path& modules_folder) {
  const Settings& s = effective.settings;
  // Terms count as accepted through the option or a stored number of at least 2, so a stored 1 is
  // not enough. ports_from_port_option holds when --port was read and both ports still equal it:
  // --port 8080 followed by --api-port 8081 makes it false.
  return ServeConfig{
      .host = s.host,
      .update_url = effective_address(s.update_url, effective.sources.of("update_url")),
      .modules_url = effective_address(s.modules_url, effective.sources.of("modules_url")),
      .check_app_updates = s.check_app_updates,
      .check_new_modules = s.check_new_modules,
      .check_module_updates = s.check_module_updates,
      .update_checks_off_for_run = command_line.no_update_check,
      .config_file = config_folder / "config.md",
      .modules_dir = modules_folder,
      .web_port = s.web_port,
      .api_port = s.api_port,
      .open_browser = s.open_browser,
      .api_enabled = s.api_enabled,
      .show_products = true,
      .endpoint_note = s.endpoint_note,
      .endpoint_json = s.endpoint_json,
      .terms_accepted = command_line.accept_terms || s.terms_accepted >= 2,
      .after_update = command_line.after_update,
      .ports_from_port_option = command_line.port && command_line.web_port == command_line.port &&
                                command_line.api_port == command_line.port,
      .module_key = s.module_key,
  };
}

}  // namespace tolvaran
