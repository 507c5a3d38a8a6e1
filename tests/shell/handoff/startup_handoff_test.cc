// The start-up hand-off of the real program: a signed stand-in copy "Tolvaran-9.9.9" lies
// beside it, and the program either runs it in its own place or serves itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/shell/copies/copy_fixture.h"

namespace tolvaran::testing {
namespace {

// Printed before the copy runs and compared as a whole, so the two leading spaces and the line end
// count.
constexpr std::string_view kStarting = "  Tolvaran 9.9.9 is in this folder (Tolvaran-9.9.9); starting it.\n";
// Printed when the copy fails early. It carries the program's own version, 0.5.4, so this text has
// to change together with that version.
constexpr std::string_view kDidNotStart = "  Tolvaran 9.9.9 did not start; continuing with this copy (0.5.4).\n";
constexpr std::string_view kStandInRan = "stand-in ran\n";
// config.md gives both listeners one port, so the server road ends at once with this error.
constexpr std::string_view kServerNote = "error: web_port and api_port are both 1; they must differ.";

// One finished run: the exit code, from 0 to 255, and the full text of each output stream.
struct ProgramRun {
  int code;
  std::string out;
  std::string err;
};

// Makes one shell word of any text. A single quote can't stand inside single quotes, so each one
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class StartupHandoffTest : public CopyFolderTest {
 protected:
  // Puts the program, the signed copy and config.md in one folder, because the program looks for a
  // newer copy beside itself.
  void SetUp() override {
    CopyFolderTest::SetUp();
    program_ = folder_ / "tolvaran";
    std::filesystem::copy_file(TOLVARAN_PROGRAM, program_);
    stand_in_ = system_program(HANDOFF_STAND_IN);
    ASSERT_FALSE(stand_in_.empty());
    copy_ = place_copy("9.9.9", stand_in_);
    recorded_ = folder_ / "stand-in-arguments";
    // Serving with this file fails at once, so a run that falls back to its own server ends with
    // code 1 instead of blocking std::system.
    const std::string config = "port = 1\n";
    write("config.md", std::vector<std::uint8_t>(config.begin(), config.end()));
  }

  // Runs the program with standard input empty. `environment` holds "NAME=value" settings for
  // the program (and so for the copy); TOLVARAN_NO_HANDOFF is removed unless set there.
  ProgramRun run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    // env takes its words in order: first -u, then the settings, then the program. A setting such
    // as TOLVARAN_NO_HANDOFF= therefore still takes effect after the removal, and all settings
    // must come before the program's path.
    std::string command = "env -u TOLVARAN_NO_HANDOFF HANDOFF_STAND_IN_ARGUMENTS=";
    command.append(shell_quoted(recorded_.string()));
    for (const std::string& setting : environment) command.append(" ").append(shell_quoted(setting));
    command.append(" ").append(shell_quoted(program_.string()));
    for (const std::string& a : arguments) command.append(" ").append(shell_quoted(a));
    const auto out = folder_ / "out.txt", err = folder_ / "err.txt";
    // The copy inherits these redirections, so its line lands in out.txt among the program's own
    // lines, in the order they were written.
    command += " </dev/null >" + shell_quoted(out.string()) + " 2>" + shell_quoted(err.string());
    const int status = std::system(command.c_str());
    // std::system returns a wait status with the exit code in bits 8 to 15: code 3 arrives as
    // 0x0300 and becomes 3. Both files are read after the command has ended.
    return {(status >> 8) & 0xFF, slurp(out), slurp(err)};
  }

  // The arguments the stand-in received; nothing when it did not run.
  std::optional<std::vector<std::string>> received() const {
    if (!std::filesystem::exists(recorded_)) return std::nullopt;
    const std::string text = slurp(recorded_);
    std::vector<std::string> out;
    // Splits at the NUL that ends each argument, so an empty argument is kept as an empty string.
    // A record without arguments gives an empty list, which differs from no record.
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\0', at);
      out.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }

  static std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // What the copy should receive: the program's own arguments unchanged, with --no-handoff added
  // last so that the copy doesn't hand off in turn.
  static std::vector<std::string> with_no_handoff(std::vector<std::string> arguments) {
    arguments.emplace_back("--no-handoff");
    return arguments;
  }

  std::filesystem::path program_, copy_, recorded_;
  std::vector<std::uint8_t> stand_in_;
};

TEST_F(StartupHandoffTest, CopyThatSucceedsEndsTheProgramWithItsArguments) {
  // The last two cases hold spaces, both kinds of quotes and a backslash, which must reach the
  // copy byte for byte.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--serve"},
      {"--serve", "--query", "x"},
      {"--modules", (folder_ / "my modules").string(), "--limit", "7"},
      {"--modules", R"(say "hi", it's \ here)"},
  };
  for (const auto& arguments : cases) {
    // Without this, the record of the case before could pass for one of this run.
    std::filesystem::remove(recorded_);
    const ProgramRun r = run(arguments);
    const std::string label = ::testing::PrintToString(arguments);
    EXPECT_EQ(r.code, 0) << label;
    EXPECT_EQ(r.out, std::string(kStarting) + std::string(kStandInRan)) << label;
    EXPECT_EQ(r.err.find(kServerNote), std::string::npos) << label << r.err;
    EXPECT_EQ(received(), with_no_handoff(arguments)) << label;
  }
}

// The copy ends with 3 at once, which counts as not started. The program then serves itself, and
// the final code 1 comes from the equal ports, not from the copy.
TEST_F(StartupHandoffTest, CopyThatFailsQuicklyLeavesTheProgramServing) {
  const ProgramRun r = run({"--serve"}, {"HANDOFF_STAND_IN_EXIT=3"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, std::string(kStarting) + std::string(kStandInRan) + std::string(kDidNotStart));
  EXPECT_NE(r.err.find(kServerNote), std::string::npos) << r.err;
  EXPECT_EQ(received(), with_no_handoff({"--serve"}));
}

// After 5.5 seconds the copy counts as started, so its code 3 becomes the program's code and no
// second server is tried.
TEST_F(StartupHandoffTest, CopyThatFailsAfterTheGraceEndsTheProgramWithItsCode) {
  const ProgramRun r = run({}, {"HANDOFF_STAND_IN_EXIT=3", "HANDOFF_STAND_IN_SLEEP_MS=5500"});
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.out, std::string(kStarting) + std::string(kStandInRan));
  EXPECT_EQ(r.err.find(kServerNote), std::string::npos) << r.err;
}

// An empty TOLVARAN_NO_HANDOFF switches the hand-off off as well: being set is enough. The record
// needs no removal between cases, as none of them may create it.
TEST_F(StartupHandoffTest, NoHandoffOffTheServerRoadOrWhenSwitchedOff) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
  } cases[] = {
      {{}, {"TOLVARAN_NO_HANDOFF="}},
      {{"--serve"}, {"TOLVARAN_NO_HANDOFF=1"}},
      {{"--no-handoff"}, {}},
      {{"--serve", "--no-handoff"}, {}},
      {{"--query", "x"}, {}},
      {{"--info"}, {}},
      {{"--bench"}, {}},
      {{"--interactive"}, {}},
      {{"--terminal"}, {}},
  };
  for (const auto& c : cases) {
    const ProgramRun r = run(c.arguments, c.environment);
    const std::string label = ::testing::PrintToString(c.arguments) + ::testing::PrintToString(c.environment);
    // The run got past the start-up lines, where the hand-off would happen.
    EXPECT_NE(r.err.find("loading modules from "), std::string::npos) << label << r.err;
    EXPECT_EQ(r.out.find("9.9.9"), std::string::npos) << label << r.out;
    EXPECT_EQ(r.out.find(kStandInRan), std::string::npos) << label << r.out;
    EXPECT_FALSE(received()) << label;
  }
}

TEST_F(StartupHandoffTest, TamperedCopyIsNotStarted) {
  // The last byte lies outside what the loader reads, so the changed copy would still run.
  std::vector<std::uint8_t> changed = stand_in_;
  // Flipping one bit is sure to change the byte and keeps the length, so only the signature check
  // can tell the two files apart.
  changed.back() ^= 0x01;
  write(copy_.filename().string(), changed);
  const ProgramRun r = run({});
  EXPECT_EQ(r.code, 1);
  // Not even the starting line appears, so the copy has to be checked before it is announced.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(kServerNote), std::string::npos) << r.err;
  EXPECT_FALSE(received());
}

}  // namespace
}  // namespace tolvaran::testing
