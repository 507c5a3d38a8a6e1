/*
 * Checks how the command line is scanned into an action and a set of options. Each test passes its
 * arguments through one helper and looks at the action, the options or the offending argument. Bad
 * or missing values are not errors here: a port becomes unset and the limit returns to 15.
 */
#include "src/shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvaran {
namespace {

// Puts the program name in front, since the scan expects it as the first element and doesn't treat
// it as an option.
CommandLineScan scan(std::vector<std::string> args) {
  args.insert(args.begin(), "tolvaran");
  return scan_command_line(args);
}

// The first argument that decides the action wins, and what follows is not looked at: --version
// before --bogus prints the version, the other order reports --bogus. Names are case-sensitive.
TEST(ScanCommandLine, ActingOptionsEndTheScan) {
  EXPECT_EQ(scan({"--version", "--bogus"}).action, CommandLineAction::print_version);
  const CommandLineScan bogus = scan({"--bogus", "--version"});
  EXPECT_EQ(bogus.action, CommandLineAction::unknown_argument);
  EXPECT_EQ(bogus.argument, "--bogus");
  EXPECT_EQ(scan({"-V"}).action, CommandLineAction::print_version);
  EXPECT_EQ(scan({"--serve", "-h", "--bogus"}).action, CommandLineAction::print_usage);
  EXPECT_EQ(scan({"--help"}).action, CommandLineAction::print_usage);
  EXPECT_EQ(scan({"--Serve"}).action, CommandLineAction::unknown_argument);
  EXPECT_EQ(scan({}).action, CommandLineAction::run);
}

TEST(ScanCommandLine, Ports) {
  // --port sets both ports, and the later --web-port replaces only its own.
  CommandLine cl = scan({"--port", "9000", "--web-port", "9001"}).options;
  EXPECT_EQ(cl.web_port, 9001);
  EXPECT_EQ(cl.api_port, 9000);
  // A bad --port value clears both ports, even the web port that was set before it.
  cl = scan({"--web-port", "9001", "--port", "x"}).options;
  EXPECT_FALSE(cl.web_port.has_value());
  EXPECT_FALSE(cl.api_port.has_value());

  struct PortCase {
    const char* text;
    std::optional<std::uint16_t> port;
  };
  // The whole text must be a number from 0 to 65535. A plus sign and leading zeros are accepted; a
  // minus sign, a trailing letter or 65536 leaves the port unset.
  const PortCase cases[] = {{"+80", 80},  {"-80", std::nullopt}, {"65536", std::nullopt}, {"", std::nullopt},
                            {"0", 0},     {"65535", 65535},      {"8o", std::nullopt},    {"+", std::nullopt},
                            {"00080", 80}};
  for (const PortCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(scan({"--api-port", c.text}).options.api_port, c.port);
  }
  EXPECT_FALSE(scan({"--web-port"}).options.web_port.has_value());
}

TEST(ScanCommandLine, ValuesAreTakenWhateverTheyLookLike) {
  // An option with a value takes the next argument even if it looks like an option: --info becomes
  // the query text, so the info switch stays off.
  const CommandLine cl = scan({"--query", "--info", "--limit", "0", "--update-url", "--modules"}).options;
  EXPECT_EQ(cl.query, "--info");
  EXPECT_FALSE(cl.info);
  EXPECT_EQ(cl.limit, 0u);
  EXPECT_EQ(cl.update_url, "--modules");
  EXPECT_FALSE(cl.modules.has_value());

  EXPECT_EQ(scan({"--query"}).options.query, "");
  EXPECT_EQ(scan({"--modules"}).options.modules, "");
  EXPECT_EQ(scan({"--modules-url"}).options.modules_url, "");
  EXPECT_EQ(scan({"--limit"}).options.limit, 15u);
  // A bad value doesn't keep the earlier 7 but goes back to the default of 15.
  EXPECT_EQ(scan({"--limit", "7", "--limit", "-1"}).options.limit, 15u);
  // The largest 64-bit value is still accepted; one more overflows and gives the default.
  EXPECT_EQ(scan({"--limit", "18446744073709551615"}).options.limit, 18446744073709551615u);
  EXPECT_EQ(scan({"--limit", "18446744073709551616"}).options.limit, 15u);
  EXPECT_EQ(scan({"--limit", "+3"}).options.limit, 3u);
}

TEST(ScanCommandLine, SwitchesAndAliases) {
  const CommandLine cl = scan({"--server", "--terminal", "--open", "--no-open", "--no-update-check", "--accept-terms",
                               "--after-update", "--no-handoff", "--bench", "--info"})
                             .options;
  EXPECT_TRUE(cl.serve && cl.interactive && cl.no_update_check && cl.accept_terms && cl.after_update &&
              cl.no_handoff && cl.bench && cl.info);
  // Of --open and --no-open the later one wins; with neither, the option stays unset, so that the
  // file can decide.
  EXPECT_EQ(cl.open, false);
  EXPECT_EQ(scan({"--no-open", "--open"}).options.open, true);
  EXPECT_FALSE(scan({}).options.open.has_value());
}

}  // namespace
}  // namespace tolvaran
