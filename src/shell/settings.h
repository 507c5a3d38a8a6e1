#pragma once
// The program's settings as config.md sets them over built-in defaults, with a record of where
// each value came from so that a later save writes only what the user changed.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "src/modules/module_key.h"

namespace tolvaran {

struct Settings {
  std::string host = "127.0.0.1";
  std::string update_url;
  std::string modules_url;
  std::uint32_t terms_accepted = 0;  // the version of the terms of use agreed to
  std::uint16_t web_port = 8080;
  std::uint16_t api_port = 27495;
  bool open_browser = true;
  bool check_app_updates = true;
  bool check_new_modules = true;
  bool check_module_updates = true;
  bool show_products = true;
  bool api_enabled = true;
  bool endpoint_note = true;
  bool endpoint_json = true;
  // Never printed or logged.
  ModuleKey module_key = default_module_key();
};

enum class SettingSource : std::uint8_t { built_in, config_file, command_line };

// Where each field's value came from, by field name ("web_port", "module_key", ...).
// A field that is not listed has its built-in default.
class SettingSources {
 public:
  SettingSource of(std::string_view field) const;
  void set(std::string_view field, SettingSource source);

 private:
  std::map<std::string, SettingSource, std::less<>> sources_;
};

struct ConfigRead {
  Settings settings;
  SettingSources sources;
  // Complete lines, each ending in "\n", for the caller to write to standard error.
  std::vector<std::string> warnings;
  // Settings the program must not start with (a malformed module key); same form as warnings.
  std::vector<std::string> errors;
};

// The run of ASCII digits at the start of `value` as a port in 1..65535, followed by nothing
// but white space, a "#" note or a table bar; otherwise a warning naming `key` and the echoed
// value is added and `fallback` is returned.
std::uint16_t parse_port_value(std::string_view value, std::uint16_t fallback, std::string_view key,
                               std::vector<std::string>& warnings);

// On for "1", "on", "yes", "true" in any ASCII case; everything else is off.
bool parse_yes_no(std::string_view value);

// Applies one key and value as a config.md line does; unknown keys are ignored.
void apply_config_setting(ConfigRead& read, std::string_view key, std::string_view value);

// A config.md larger than this is not read (a settings file is a few hundred bytes).
inline constexpr std::uint64_t kMaxConfigFileBytes = 1024 * 1024;

// Reads config.md text line by line over the defaults. Text that is not UTF-8 gives the defaults.
ConfigRead read_config_text(std::string_view text);

// A missing file gives the defaults quietly. A file that is there but cannot be read (also one
// that is not a regular file, or larger than kMaxConfigFileBytes) or is not UTF-8 gives the
// defaults with a warning that names the file, the reason and the values used instead.
ConfigRead read_config_md(const std::filesystem::path& config_file);

// Characters of a value that a warning shows; a longer value is cut and ends in "...".
inline constexpr std::size_t kMaxEchoedValueChars = 80;
// `text` cut to kMaxEchoedValueChars and quoted as quoted_text does.
std::string echoed_value(std::string_view text);

// `text` in double quotes with backslash escapes for '"', '\\', tab, CR, LF and other control
// characters, as warnings show a value.
std::string quoted_text(std::string_view text);

}  // namespace tolvaran
