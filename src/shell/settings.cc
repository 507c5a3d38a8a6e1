/*
 * Builds a ConfigRead by laying config.md over the built-in defaults. read_config_md deals with
 * the file itself, read_config_text cuts the text into lines, and apply_config_setting turns one
 * key and value into a field plus a note of its source. Lines take effect in file order, so for a
 * repeated key the later accepted value wins. A bad port adds a warning and reading goes on; a
 * malformed module key adds an error and leaves the key as it was.
 */
#include "src/shell/settings.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "base/text/hex.h"
#include "base/platform/files.h"
#include "base/text/ascii.h"
#include "base/text/unicode.h"
#include "src/shell/console_style.h"
#include "src/shell/config_line.h"

namespace tolvaran {
namespace {


// Takes one optional '+' and then digits alone: "+7" gives 7, while "", "+", "-1" and "7 " give
// nothing.
std::optional<std::uint32_t> parse_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit sum stays below about ten times UINT32_MAX and
    // cannot wrap however long the text is. "4294967296" is refused here.
    if (n > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(n);
}

// The module key values are secret: a refusal names the key and never shows the value.
void apply_module_key(ConfigRead& read, std::string_view value) {
  // Decoded into a local first, so a value that fails halfway leaves the settings' key untouched.
  Key32 constant{};
  if (!decode_hex(value, constant)) {
    read.errors.push_back("error: module_key in config.md is not 64 hexadecimal digits; correct it or remove the line\n");
    return;
  }
  read.settings.module_key.constant = constant;
  read.sources.set("module_key", SettingSource::config_file);
}

void apply_module_key_context(ConfigRead& read, std::string_view value) {
  auto& context = read.settings.module_key.context;
  // The size is in bytes and must match exactly, because the copy below fills the whole context
  // and does not resize it.
  bool valid = value.size() == context.size();
  // Without the cast, bytes from 0x80 up would be negative where char is signed and would pass as
  // ASCII.
  for (const char c : value) valid = valid && static_cast<unsigned char>(c) < 0x80;
  if (!valid) {
    read.errors.push_back(
        "error: module_key_context in config.md is not 13 ASCII characters; correct it or remove the line\n");
    return;
  }
  std::copy(value.begin(), value.end(), context.begin());
  read.sources.set("module_key_context", SettingSource::config_file);
}

}  // namespace

SettingSource SettingSources::of(std::string_view field) const {
  const auto it = sources_.find(field);
  return it == sources_.end() ? SettingSource::built_in : it->second;
}

// Replaces an earlier entry, so whoever sets a field last is recorded as its source.
void SettingSources::set(std::string_view field, SettingSource source) {
  sources_.insert_or_assign(std::string(field), source);
}

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar d = decode_utf8(text, pos);
    const char32_t c = d.code_point;
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
    else out.append(text.substr(pos, d.length));
    pos += d.length;
  }
  out += '"';
  return out;
}

// Cuts before quoting, so the limit counts characters of the value and an escape is not split: 80
// tabs echo as 160 characters. The dots stand outside the closing quote, which tells them from
// dots in the value.
std::string echoed_value(std::string_view value) {
  const std::string_view head = first_chars(value, kMaxEchoedValueChars);
  return head.size() == value.size() ? quoted_text(value) : quoted_text(head) + "...";
}

std::uint16_t parse_port_value(std::string_view value, std::uint16_t fallback, std::string_view key,
                               std::vector<std::string>& warnings) {
  // The length of the digit run is kept apart from its value, since n stops growing once it passes
  // 65535. "99999999" leaves n at 99999 but digits at 8, so the rest still begins after the whole
  // run.
  std::uint32_t n = 0;
  std::size_t digits = 0;
  for (; digits < value.size() && value[digits] >= '0' && value[digits] <= '9'; ++digits) {
    // Saturate above the port range so that long runs cannot overflow.
    if (n <= 65535) n = n * 10 + static_cast<std::uint32_t>(value[digits] - '0');
  }
  // After the number only a note ("9000 # note") or a table bar ("8080 |") may follow: "8080abc"
  // is a mistyped port, not port 8080.
  const std::string_view rest = trim_white_space(value.substr(digits));
  const bool clean_end = rest.empty() || rest.starts_with('#') || rest.starts_with('|');
  // No sign is accepted here, unlike in parse_u32: "+8080" has a digit run of zero and takes the
  // fallback.
  if (digits == 0 || n == 0 || n > 65535 || !clean_end) {
    warnings.push_back(fmt::format("warning: {} = {} is not a valid port (1-65535); using {}\n", key,
                                   echoed_value(value), fallback));
    return fallback;
  }
  return static_cast<std::uint16_t>(n);
}

// Compares the whole value and reports nothing, so an empty or mistyped value such as "ture"
// quietly switches the setting off.
bool parse_yes_no(std::string_view value) {
  return equals_ignoring_ascii_case(value, "1") || equals_ignoring_ascii_case(value, "on") ||
         equals_ignoring_ascii_case(value, "yes") || equals_ignoring_ascii_case(value, "true");
}

void apply_config_setting(ConfigRead& read, std::string_view key, std::string_view value) {
  Settings& s = read.settings;
  const auto from_file = [&](std::string_view field) { read.sources.set(field, SettingSource::config_file); };
  // The source is filed under the field's name, which can differ from the key in the file, as with
  // update_check.
  const auto set_switch = [&](bool& field, std::string_view name) {
    field = parse_yes_no(value);
    from_file(name);
  };

  if (key == "port") {
    // One parse serves both ports, and a later line can still move one of them: "port = 9000"
    // followed by "api_port = 9001" gives 9000 and 9001.
    const std::uint16_t port = parse_port_value(value, s.web_port, "port", read.warnings);
    s.web_port = s.api_port = port;
    from_file("web_port");
    from_file("api_port");
  } else if (key == "web_port") {
    s.web_port = parse_port_value(value, s.web_port, "web_port", read.warnings);
    from_file("web_port");
  } else if (key == "api_port") {
    s.api_port = parse_port_value(value, s.api_port, "api_port", read.warnings);
    from_file("api_port");
  } else if (key == "host" || key == "bind" || key == "api_host") {
    // An empty value keeps the host and its source as they were; the URL settings below do store
    // an empty value.
    if (!value.empty()) {
      s.host = value;
      from_file("host");
    }
  } else if (key == "update_url") {
    s.update_url = value;
    from_file("update_url");
  } else if (key == "modules_url") {
    s.modules_url = value;
    from_file("modules_url");
  } else if (key == "open_browser") {
    set_switch(s.open_browser, "open_browser");
  } else if (key == "update_check" || key == "check_for_updates") {
    // The broad key sets all three checks, so order matters: "update_check = no" and then
    // "check_new_modules = yes" leaves just that one on.
    set_switch(s.check_app_updates, "check_app_updates");
    set_switch(s.check_new_modules, "check_new_modules");
    set_switch(s.check_module_updates, "check_module_updates");
  } else if (key == "check_app_updates") {
    set_switch(s.check_app_updates, "check_app_updates");
  } else if (key == "check_new_modules") {
    set_switch(s.check_new_modules, "check_new_modules");
  } else if (key == "check_module_updates") {
    set_switch(s.check_module_updates, "check_module_updates");
  } else if (key == "show_products") {
    set_switch(s.show_products, "show_products");
  } else if (key == "api_enabled") {
    set_switch(s.api_enabled, "api_enabled");
  } else if (key == "endpoint_note") {
    set_switch(s.endpoint_note, "endpoint_note");
  } else if (key == "endpoint_json") {
    set_switch(s.endpoint_json, "endpoint_json");
  } else if (key == "terms_accepted") {
    // Text that is not a 32-bit number counts as 0, the built-in value, without a warning.
    s.terms_accepted = parse_u32(trim_white_space(value)).value_or(0);
    from_file("terms_accepted");
  } else if (key == "module_key") {
    apply_module_key(read, value);
  } else if (key == "module_key_context") {
    apply_module_key_context(read, value);
  }
}

ConfigRead read_config_text(std::string_view text) {
  ConfigRead read;
  if (!is_valid_utf8(text)) return read;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a line feed. Then end is npos, and end + 1 would wrap to 0 and loop
    // forever, so the rest is dropped instead.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (auto setting = parse_config_md(line)) apply_config_setting(read, setting->key, setting->value);
  }
  return read;
}

ConfigRead read_config_md(const std::filesystem::path& config_file) {
  ConfigRead defaults;
  // Fills the warning from the same untouched defaults that it returns, so the values shown are
  // the ones in effect.
  const auto ignored = [&](std::string_view reason) {
    const Settings& s = defaults.settings;
    defaults.warnings.push_back(fmt::format(
        "warning: {} is not used: {}.\n         Using the built-in settings instead (web port {}, API port {}, "
        "host {}) with the command-line options.\n",
        config_file.string(), reason, s.web_port, s.api_port, s.host));
    return defaults;
  };
  std::error_code error;
  // The link itself is examined, not its target, so a dangling link counts as present and ends in
  // a warning instead of being taken for a missing file.
  if (!std::filesystem::exists(std::filesystem::symlink_status(config_file, error))) return defaults;

  auto bytes = read_whole_file(config_file, kMaxConfigFileBytes);
  if (!bytes) {
    // The file layer puts the path first; the warning names it already.
    std::string_view reason = bytes.error().message;
    if (const std::string prefix = config_file.string() + ": "; reason.starts_with(prefix))
      reason.remove_prefix(prefix.size());
    return ignored(fmt::format("it could not be read ({})", reason));
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Checked here as well because read_config_text gives the defaults without a word for such text,
  // and the user needs the reason.
  if (!is_valid_utf8(text)) return ignored("it is not UTF-8 text; save it as UTF-8");
  return read_config_text(text);
}

}  // namespace tolvaran
