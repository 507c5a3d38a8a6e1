#include "src/shell/config_writer.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "base/platform/file_lock.h"
#include "base/platform/files.h"
#include "base/text/unicode.h"
#include "src/shell/config_line.h"
#include "src/shell/settings.h"

namespace tolvaran {
namespace {

// The keys a save may rewrite or remove when it meets them in the file; lines with any other
// key are never touched.
constexpr std::array<std::string_view, 20> kRecognisedKeys = {
    "port",          "host",          "bind",           "web_port",          "api_port",
    "api_host",      "update_url",    "api_enabled",    "modules_url",       "open_browser",
    "update_check",  "show_products", "endpoint_note",  "endpoint_json",     "terms_accepted",
    "check_for_updates", "check_app_updates", "check_new_modules", "terms_accepted_on",
    "check_module_updates",
};

// Secret settings: kept in the file as the user wrote them, never written by a save.
constexpr std::array<std::string_view, 2> kUnwritableKeys = {"module_key", "module_key_context"};

constexpr std::string_view kSavedHeading = "## Settings saved from the program";

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

bool saves_any(std::span<const ConfigPair> pairs, std::initializer_list<std::string_view> keys) {
  return std::any_of(pairs.begin(), pairs.end(), [&](const ConfigPair& p) {
    return std::find(keys.begin(), keys.end(), p.key) != keys.end();
  });
}

std::string written_line(std::string_view key, std::string_view value) { return fmt::format("{}: {}", key, value); }

// Lines without their ends; a line end at the very end does not start another line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

bool only_white_space(std::string_view text) { return trim_white_space(text).empty(); }

// The system's text from an error of the file layer, which puts "{path}: " before it.
std::string system_text_of(const Error& error, const std::filesystem::path& path) {
  const std::string prefix = path.string() + ": ";
  std::string_view message = error.message;
  if (message.starts_with(prefix)) message.remove_prefix(prefix.size());
  return std::string(message);
}

}  // namespace

std::string rewrite_config_text(std::string_view text, std::span<const ConfigPair> pairs) {
  const std::string_view line_end = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  const bool saves_api_port = saves_any(pairs, {"api_port"});
  const bool saves_update_switch = saves_any(pairs, {"check_app_updates", "check_new_modules", "check_module_updates"});

  std::vector<std::string> out;
  std::vector<std::string_view> written;
  const auto was_written = [&](std::string_view key) {
    return std::find(written.begin(), written.end(), key) != written.end();
  };

  for (const std::string_view line : split_lines(text)) {
    const auto setting = parse_config_md(line);
    if (!setting || !contains(kRecognisedKeys, setting->key)) {
      out.emplace_back(line);
      continue;
    }
    const std::string& key = setting->key;
    if (key == "port" && saves_api_port) {
      // The combined port keeps setting the web port; the saved API port takes effect.
      out.push_back(written_line("web_port", setting->value));
      continue;
    }
    if ((key == "update_check" || key == "check_for_updates") && saves_update_switch) continue;

    const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const ConfigPair& p) { return p.key == key; });
    if (pair == pairs.end()) {
      out.emplace_back(line);
    } else if (!was_written(pair->key)) {
      written.push_back(pair->key);
      out.push_back(written_line(pair->key, pair->value));
    }
    // A second line for a key already written is dropped.
  }

  std::vector<const ConfigPair*> missing;
  for (const ConfigPair& p : pairs) {
    if (!was_written(p.key)) missing.push_back(&p);
  }
  if (!missing.empty()) {
    if (only_white_space(text)) out.emplace_back("# Settings");
    out.emplace_back();
    out.emplace_back(kSavedHeading);
    out.emplace_back();
    for (const ConfigPair* p : missing) out.push_back(written_line(p->key, p->value));
  }

  std::string result;
  for (const std::string& line : out) {
    result += line;
    result += line_end;
  }
  return result;
}

Result<void> save_config_md(const std::filesystem::path& config_file, std::span<const ConfigPair> pairs) {
  for (const ConfigPair& p : pairs) {
    if (contains(kUnwritableKeys, p.key)) {
      return fail(fmt::format("{} was not saved: the setting {} is only ever set by editing the file",
                              config_file.string(), p.key));
    }
  }

  // A linked config.md is saved into the file the link names, so the link stays a link.
  auto target = final_link_target(config_file);
  if (!target) return fail(fmt::format("{} could not be written: {}", config_file.string(),
                                       system_text_of(target.error(), config_file)));

  // One writer at a time over read, change and write. Within this process saves take turns on
  // a mutex; each holds it only for its own file work, never while waiting on another process.
  // Across processes the lock is on the folder that holds the file, which a save never
  // replaces and which leaves no lock file behind. Another process holding it is not waited
  // for: a stuck or hostile holder would otherwise keep request threads waiting.
  static std::mutex process_saves;
  std::lock_guard turn(process_saves);
  const std::filesystem::path folder = target->has_parent_path() ? target->parent_path() : ".";
  auto lock = FileLock::try_acquire(folder);
  if (!lock) return fail(fmt::format("{} could not be written: {}", config_file.string(), lock.error().message));
  if (!*lock) {
    return fail(fmt::format("{} was not saved: another program holds the lock on {}; try again once it has finished",
                            config_file.string(), folder.string()));
  }

  std::string text;
  std::error_code status_error;
  const auto status = std::filesystem::status(*target, status_error);
  if (status.type() != std::filesystem::file_type::not_found) {
    auto bytes = read_whole_file(*target, kMaxConfigFileBytes);
    if (!bytes) {
      return fail(fmt::format("{} could not be read, so it was left unchanged: {}", config_file.string(),
                              system_text_of(bytes.error(), *target)));
    }
    text.assign(bytes->begin(), bytes->end());
    if (!is_valid_utf8(text)) {
      return fail(fmt::format("{} is not UTF-8 text, so it was left unchanged; save it as UTF-8 to let the "
                              "program change it",
                              config_file.string()));
    }
    if (is_read_only_file(*target)) {
      return fail(fmt::format("{} is read-only, so it was left unchanged; allow writing to it to let the "
                              "program save settings",
                              config_file.string()));
    }
  }

  const std::string updated = rewrite_config_text(text, pairs);
  auto written = write_file_atomically(
      *target, std::span(reinterpret_cast<const std::uint8_t*>(updated.data()), updated.size()));
  if (!written) {
    return fail(fmt::format("{} could not be written: {}", config_file.string(),
                            system_text_of(written.error(), *target)));
  }
  return {};
}

}  // namespace tolvaran
