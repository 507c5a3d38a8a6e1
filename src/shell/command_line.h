#pragma once
// The command line as the entry scans it: one pass, left to right, later options overwriting
// earlier ones. Options that act at once (version, help, an unknown argument) end the scan.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolvaran {

struct CommandLine {
  std::optional<std::string> modules;
  std::optional<std::string> query;
  std::uint64_t limit = 15;
  std::optional<std::uint16_t> web_port;
  std::optional<std::uint16_t> api_port;
  std::optional<std::uint16_t> port;  // the last --port, for the refusal of equal ports
  std::optional<bool> open;  // --open on, --no-open off
  bool serve = false;
  bool interactive = false;
  bool info = false;
  bool bench = false;
  bool no_update_check = false;
  bool accept_terms = false;
  bool after_update = false;
  bool no_handoff = false;
  std::optional<std::string> update_url;
  std::optional<std::string> modules_url;
};

enum class CommandLineAction : std::uint8_t {
  run,              // the scan finished; `options` holds the record
  print_version,    // --version or -V
  print_usage,      // --help or -h
  unknown_argument  // `argument` names it
};

struct CommandLineScan {
  CommandLineAction action = CommandLineAction::run;
  CommandLine options;
  std::string argument;  // the unknown argument
};

// `arguments` is the whole list, the program's own path first (it is skipped).
CommandLineScan scan_command_line(std::span<const std::string> arguments);

// An unsigned 16-bit decimal with an optional leading '+'; nothing for anything else.
std::optional<std::uint16_t> parse_port_option(std::string_view text);
// An unsigned 64-bit decimal with an optional leading '+'; nothing for anything else.
std::optional<std::uint64_t> parse_limit_option(std::string_view text);

}  // namespace tolvaran
