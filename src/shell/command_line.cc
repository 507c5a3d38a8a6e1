/*
 * Reads the program's arguments into one record without printing or exiting; the caller acts on
 * the returned action. scan_command_line walks the list once, and its next_value helper moves the
 * shared index past a value so that the loop does not read it as an option. The number parsers
 * answer bad text with an empty result, which the scan turns into a default or an unset option
 * instead of an error.
 */
#include "src/shell/command_line.h"

#include <limits>

namespace tolvaran {
namespace {

std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying, so n cannot overflow or pass max. With max 65535 and n at 6553,
    // digit 5 gives a bound of 6553 and is accepted, while digit 6 gives 6552 and is refused.
    if (n > (max - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

}  // namespace

std::optional<std::uint16_t> parse_port_option(std::string_view text) {
  const auto n = parse_unsigned(text, std::numeric_limits<std::uint16_t>::max());
  if (!n) return std::nullopt;
  return static_cast<std::uint16_t>(*n);
}

std::optional<std::uint64_t> parse_limit_option(std::string_view text) {
  return parse_unsigned(text, std::numeric_limits<std::uint64_t>::max());
}

CommandLineScan scan_command_line(std::span<const std::string> arguments) {
  CommandLineScan scan;
  CommandLine& cl = scan.options;
  std::size_t i = arguments.empty() ? 0 : 1;
  // An option with a value takes the next argument whatever it looks like; at the end of the
  // list the value is missing.
  const auto next_value = [&]() -> std::optional<std::string> {
    if (i + 1 >= arguments.size()) return std::nullopt;
    return arguments[++i];
  };

  for (; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (arg == "--modules") {
      // A missing value is stored as empty text, which still differs from the option not being
      // given.
      cl.modules = next_value().value_or("");
    } else if (arg == "--query") {
      cl.query = next_value().value_or("");
    } else if (arg == "--limit") {
      // Bad or missing text resets the limit to 15, even after an earlier valid --limit; 0 is
      // accepted as given.
      cl.limit = parse_limit_option(next_value().value_or("")).value_or(15);
    } else if (arg == "--port") {
      // Sets all three together, so a later --web-port or --api-port changes just its own port
      // while port keeps this value. An unreadable number clears all three.
      cl.port = cl.web_port = cl.api_port = parse_port_option(next_value().value_or(""));
    } else if (arg == "--web-port") {
      cl.web_port = parse_port_option(next_value().value_or(""));
    } else if (arg == "--api-port") {
      cl.api_port = parse_port_option(next_value().value_or(""));
    } else if (arg == "--serve" || arg == "--server") {
      cl.serve = true;
    } else if (arg == "--interactive" || arg == "--terminal") {
      cl.interactive = true;
    } else if (arg == "--open") {
      cl.open = true;
    } else if (arg == "--no-open") {
      cl.open = false;
    } else if (arg == "--no-update-check") {
      cl.no_update_check = true;
    } else if (arg == "--accept-terms") {
      cl.accept_terms = true;
    } else if (arg == "--update-url") {
      cl.update_url = next_value().value_or("");
    } else if (arg == "--modules-url") {
      cl.modules_url = next_value().value_or("");
    } else if (arg == "--info") {
      cl.info = true;
    } else if (arg == "--bench") {
      cl.bench = true;
    } else if (arg == "--after-update") {
      cl.after_update = true;
    } else if (arg == "--no-handoff") {
      cl.no_handoff = true;
    } else if (arg == "--version" || arg == "-V") {
      scan.action = CommandLineAction::print_version;
      return scan;
    } else if (arg == "--help" || arg == "-h") {
      scan.action = CommandLineAction::print_usage;
      return scan;
    } else {
      scan.action = CommandLineAction::unknown_argument;
      scan.argument = arg;
      return scan;
    }
  }
  return scan;
}

}  // namespace tolvaran
