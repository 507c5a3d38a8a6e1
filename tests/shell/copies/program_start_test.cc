/*
 * Starts verified copies as child processes and checks what reaches them and what comes back.
 * SetUp places the system shell as a signed 0.6.0 copy, verified() finds and checks it, and the
 * tests hand the result to run_program_copy, which waits for the exit code, or to
 * start_program_copy, which does not wait. Some tests change the file between the check and the
 * start, so the order of those two steps matters.
 */
#include "src/shell/program_start.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/shell/copies/copy_fixture.h"
#include "tests/support/wait_until.h"

namespace tolvaran {
namespace {

TEST(QuoteArgument, QuotesOnlyWhatNeedsIt) {
  const struct {
    std::string_view text;
    std::string_view quoted;
  } cases[] = {
      {"", "\"\""},
      {"--no-handoff", "--no-handoff"},
      {R"(C:\My Apps\Tolvaran-0.6.0.exe)", R"("C:\My Apps\Tolvaran-0.6.0.exe")"},
      {R"(a\b)", R"(a\b)"},
      {R"(a b\)", R"("a b\\")"},
      {R"(a"b)", R"("a\"b")"},
      {R"(a\"b)", R"("a\\\"b")"},
      {"a\tb", "\"a\tb\""},
      {"line\nend", "line\nend"},
      {R"(\\")", R"("\\\\\"")"},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_argument(c.text), c.quoted) << c.text;
}

// A real executable (the system shell) serves as the program copy, signed with the
// development key, so that starting it runs the checked bytes.
class ProgramStartTest : public testing::CopyFolderTest {
 protected:
  void SetUp() override {
    CopyFolderTest::SetUp();
    shell_ = system_program("/bin/sh");
    ASSERT_FALSE(shell_.empty());
    place_copy("0.6.0", shell_);
  }

  VerifiedProgramCopy verified() {
    auto found = find_newer_program(folder_);
    EXPECT_TRUE(found);
    return std::move(found->copy);
  }

  // With "-c" the shell runs the next argument as a script, and those after it become $0, $1 and
  // so on.
  static std::vector<std::string> script(std::string text) { return {"-c", std::move(text)}; }

  std::vector<std::uint8_t> shell_;
};

TEST_F(ProgramStartTest, RunsTheCopyAndPassesItsExitCodeOn) {
  const auto copy = verified();
  const struct {
    const char* script;
    int exit_code;
  } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -9 $$", 128 + 9}, {"kill -TERM $$", 128 + 15}};
  // A copy ended by a signal gives 128 plus the signal's number, as shells do: 137 for signal 9
  // and 143 for signal 15.
  for (const auto& c : cases) EXPECT_EQ(run_program_copy(copy, script(c.script)).value(), c.exit_code) << c.script;
}

TEST_F(ProgramStartTest, ArgumentsArriveAsTheSameTexts) {
  const auto copy = verified();
  const auto out = folder_ / "arguments.txt";
  // The first argument after the script arrives as $0 and the rest as "$@". printf repeats its
  // format for each one, so even the empty argument shows up as a line "[]".
  std::vector<std::string> arguments = script("printf '[%s]\\n' \"$0\" \"$@\" > \"$OUT_FILE\"");
  for (const char* argument : {"--modules", "my modules/with space", "a\"quote", "back\\slash\\", "", "--no-handoff"}) {
    arguments.emplace_back(argument);
  }
  ::setenv("OUT_FILE", out.c_str(), 1);  // the environment is inherited
  ASSERT_EQ(run_program_copy(copy, arguments).value(), 0);
  ::unsetenv("OUT_FILE");
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[--modules]\n[my modules/with space]\n[a\"quote]\n[back\\slash\\]\n[]\n[--no-handoff]\n");
}

TEST_F(ProgramStartTest, StartsTheVerifiedFileEvenWhenItsNameIsSwappedAfterTheCheck) {
  const auto copy = verified();
  // Put a different program under the copy's name after the check.
  const auto impostor = write("impostor", system_program("/bin/true"));
  ::chmod(impostor.c_str(), 0755);
  std::filesystem::rename(impostor, copy.path);
  // Exit code 7 shows that the shell ran: /bin/true ignores its arguments and would have given 0.
  EXPECT_EQ(run_program_copy(copy, script("exit 7")).value(), 7);
}

TEST_F(ProgramStartTest, RefusesACopyRewrittenInPlaceAfterTheCheck) {
  const auto copy = verified();
  // Here the name still leads to the same file and its content has changed, so holding on to the
  // checked file is not enough and the change itself has to be noticed.
  std::ofstream(copy.path, std::ios::binary | std::ios::app).put('\0');
  const auto result = run_program_copy(copy, script("exit 0"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, copy.path.string() + " changed after it was verified.");
  EXPECT_FALSE(start_program_copy(copy, {}));
}

TEST_F(ProgramStartTest, AVerifiedCopyWithoutExecutePermissionDoesNotStart) {
  ::chmod((folder_ / "Tolvaran-0.6.0").c_str(), 0644);
  // Verification passes without the execute bit; the refusal comes at the start, as error 13,
  // EACCES.
  const auto copy = verified();
  const auto result = start_program_copy(copy, script("exit 0"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "Permission denied (os error 13)");
}

TEST_F(ProgramStartTest, StartWithoutWaitingLeavesTheCopyRunning) {
  const auto copy = verified();
  const auto marker = folder_ / "started";
  ASSERT_TRUE(start_program_copy(copy, script("touch '" + marker.string() + "'")));
  // The start returns without waiting for the script, so the marker may appear a little later and
  // has to be polled for.
  EXPECT_TRUE(testing::wait_until([&] { return std::filesystem::exists(marker); }));
}

}  // namespace
}  // namespace tolvaran
