#pragma once
// Settings after the command line: the values this run uses, the values config.md gave, and
// where each came from, so that a save can leave one-run overrides out of the file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/shell/command_line.h"
#include "src/shell/config_writer.h"
#include "src/shell/settings.h"

namespace tolvaran {

// The address of the published versions list; the default of both update addresses.
inline constexpr std::string_view kUpdateEndpoint = "https://updates.example.org/files/versions.json";

struct EffectiveSettings {
  Settings settings;  // what this run uses
  Settings file;      // config.md over the defaults, before the command line
  SettingSources sources;
};

// Command-line overrides over what config.md gave: the ports, the open-browser switch, the three
// update switches (--no-update-check) and the two update addresses, each recorded as coming from
// the command line. --accept-terms is a start-up switch (ServeConfig) and leaves
// `terms_accepted` as the file has it.
EffectiveSettings apply_command_line(const ConfigRead& read, const CommandLine& command_line);

// The value text a save writes for a key (switches "true"/"false", numbers in decimal), or
// nothing for a key that is not a saved setting.
std::optional<std::string> config_value_text(const Settings& settings, std::string_view key);

// The pairs worth saving: a pair whose key this run took from the command line is left out
// while its value is the one the command line gave, so that a one-run override never reaches
// config.md unless the user changed it.
std::vector<ConfigPair> drop_unchanged_overrides(const EffectiveSettings& effective,
                                                 std::span<const ConfigPair> pairs);

struct ServeConfig {
  std::string host;
  std::string update_url;
  std::string modules_url;
  bool check_app_updates = true;
  bool check_new_modules = true;
  bool check_module_updates = true;
  bool update_checks_off_for_run = false;  // --no-update-check
  std::filesystem::path config_file;
  std::filesystem::path modules_dir;
  std::uint16_t web_port = 8080;
  std::uint16_t api_port = 27495;
  bool open_browser = true;
  bool api_enabled = true;
  bool show_products = true;  // on at every start
  bool endpoint_note = true;
  bool endpoint_json = true;
  bool terms_accepted = false;
  bool after_update = false;
  // Both ports are the one --port gave: the refusal of equal ports names that option.
  bool ports_from_port_option = false;
  ModuleKey module_key = default_module_key();  // never printed
};

ServeConfig build_serve_config(const EffectiveSettings& effective, const CommandLine& command_line,
                               const std::filesystem::path& config_folder,
                               const std::filesystem::path& modules_folder);

}  // namespace tolvaran
