// The real program, copied into a folder of its own: options, exit codes and the terminal
// modes on the demo module.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/support/temp_folder.h"
#include "tools/qem_writer/module_builder.h"
#include "tools/qem_writer/signing_seed.h"
#include "tools/qem_writer/description_json.h"

namespace tolvaran::testing {
namespace {

// The outcome of one run. The two streams are kept apart because the tests also check which of
// them a line goes to.
struct ProgramRun {
  int code;
  std::string out;
  std::string err;
};

// Gives each test its own copy of the program in its own folder, because the program looks for
// modules and config.md beside its executable. What a test writes into folder_ is therefore what
// the program finds, and nothing from the build folder gets in.
class ProgramEntryTest : public TempFolderTest {
 protected:
  void SetUp() override {
    // The base class goes first, since the program is copied into the folder it provides.
    TempFolderTest::SetUp();
    program_ = folder_ / "tolvaran";
    std::filesystem::copy_file(TOLVARAN_PROGRAM, program_);
  }

  // Builds the module from the demo facts and signs it with the development key. with_index
  // decides whether the keyword index goes into the module, which changes the start-up lines and
  // the way questions are answered.
  void add_demo_module(bool with_index = false) {
    auto description = writer::load_module_description(TOLVARAN_DEMO_FACTS).value();
    description.index_facts = with_index;
    description.signing_seed = writer::read_seed_file(TOLVARAN_FIXTURES_DIR "/development-signing-key.hex").value();
    // The name is the same on each call, so a second call in one test replaces the module. The
    // expected "loaded 1 modules" depends on that.
    write("herbs-and-nutrients.qem", writer::build_module(description).value().image);
  }

  // Runs the program with the arguments (single-quoted for the shell), standard input empty.
  // A program still running after 60 seconds is ended (exit code 124).
  ProgramRun run(const std::vector<std::string>& arguments) {
    std::string command = "TOLVARAN_NO_HANDOFF= timeout 60 '" + program_.string() + "'";
    // The single quotes keep spaces and other special characters as they are. An argument that
    // itself holds a single quote would end the quoting early, so callers must not pass one.
    for (const std::string& a : arguments) command += " '" + a + "'";
    const auto out = folder_ / "out.txt", err = folder_ / "err.txt";
    // Both output files are reused by the next run, so their text is read before this one returns.
    command += " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    // std::system gives a wait status with the exit code in bits 8 to 15: exit code 2 arrives as
    // 512, and 512 >> 8 is 2.
    return {(status >> 8) & 0xFF, slurp(out), slurp(err)};
  }

  // Reads the whole file with its line ends. A file that cannot be opened gives an empty text.
  static std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path program_;
};

TEST_F(ProgramEntryTest, OptionsThatActAtOnce) {
  // Arguments act from left to right: --version prints and ends the program before --bogus is
  // looked at. In the opposite order, further down, the unknown argument is reported and no
  // version is printed.
  const ProgramRun version = run({"--version", "--bogus"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "Tolvaran 0.5.4 (published 2026-11-27)\n");

  const ProgramRun help = run({"-h"});
  // Asking for help ends with code 2 and prints to the error stream, just as an unknown argument
  // does.
  EXPECT_EQ(help.code, 2);
  EXPECT_TRUE(help.err.starts_with("Tolvaran -- a local knowledge base that answers like a language model\n"));
  // The exact length stands for the whole help text, so any edit that changes its size needs a new
  // number here.
  EXPECT_EQ(help.err.size(), 1779u);

  const ProgramRun unknown = run({"--bogus", "--version"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_TRUE(unknown.err.starts_with("unknown argument: --bogus\nTolvaran -- ")) << unknown.err;
  EXPECT_EQ(unknown.out, "");
}

TEST_F(ProgramEntryTest, EmptyFolderFailsTerminalModesWithHint) {
  for (const char* mode : {"--info", "--bench", "--interactive"}) {
    const ProgramRun r = run({mode});
    EXPECT_EQ(r.code, 1) << mode;
    EXPECT_NE(r.err.find("error: no .qem modules found in "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\nhint: no modules were found next to the executable.\n"), std::string::npos) << r.err;
  }
  // The hint speaks of the folder next to the executable, so it must not appear when --modules
  // names another folder.
  const ProgramRun with_folder = run({"--query", "x", "--modules", (folder_ / "nowhere").string()});
  EXPECT_EQ(with_folder.code, 1);
  EXPECT_EQ(with_folder.err.find("hint:"), std::string::npos);
}

TEST_F(ProgramEntryTest, TerminalModesOnTheDemoModule) {
  add_demo_module();
  const ProgramRun info = run({"--info"});
  EXPECT_EQ(info.code, 0);
  EXPECT_NE(info.out.find("Herbs and Nutrients"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("verified"), std::string::npos) << info.out;
  // The counts come from the demo facts and the built-in catalogue, so a change to either needs
  // new numbers here. As one string, the lines must also follow each other with nothing between
  // them.
  EXPECT_NE(info.err.find("loaded 1 modules, 38 facts\n\nproduct catalog: 32 products (built in)\n"), std::string::npos)
      << info.err;
  // The version line once per stream: the start-up line on the error stream, the table's head
  // on the output, so that a redirected table is complete.
  const std::string version_line = "Tolvaran 0.5.4 (published 2026-11-27)\n";
  EXPECT_TRUE(info.out.starts_with(version_line + "\n")) << info.out;
  // The search from position 1 passes over the line at the very start, so a hit would be a second
  // copy of it.
  EXPECT_EQ(info.out.find(version_line, 1), std::string::npos) << info.out;
  EXPECT_TRUE(info.err.starts_with(version_line)) << info.err;
  EXPECT_EQ(info.err.find(version_line, 1), std::string::npos) << info.err;

  // This module is built without an index, so the question can be answered because it names a
  // known entity, ginger.
  const ProgramRun query = run({"--query", "Does ginger help with nausea?", "--limit", "5"});
  EXPECT_EQ(query.code, 0);
  EXPECT_NE(query.out.find("Ginger may ease nausea and vomiting in early pregnancy. [1]"), std::string::npos) << query.out;

  // Standard input is /dev/null, so the prompt meets the end of input at once and has to leave
  // with code 0 instead of waiting.
  const ProgramRun empty_prompt = run({"--interactive"});
  EXPECT_EQ(empty_prompt.code, 0);
}

TEST_F(ProgramEntryTest, SearchIndexStartUpLines) {
  const std::string none_found =
      "search index: none found. Keyword search is unavailable; only questions that name a known entity will be "
      "answered. Current modules carry their index inside the .qem file: download the module again.\n";
  add_demo_module(false);
  const ProgramRun without = run({"--info"});
  EXPECT_EQ(without.code, 0);
  // Joining the two texts also checks their order: the notice on the missing index comes directly
  // before the count of modules.
  EXPECT_NE(without.err.find(none_found + "loaded 1 modules, 38 facts\n"), std::string::npos) << without.err;

  // Replaces the module without an index, so the next runs see one module that carries its own.
  add_demo_module(true);
  const ProgramRun with = run({"--info"});
  EXPECT_EQ(with.code, 0);
  EXPECT_NE(with.err.find("search index: 1 modules, 38 docs\nloaded 1 modules, 38 facts\n"), std::string::npos)
      << with.err;
  // Answered through keyword search now: the fact that names both words comes first.
  const ProgramRun query = run({"--query", "Does ginger help with nausea?", "--limit", "5"});
  EXPECT_EQ(query.code, 0);
  // The line break and "1." in the expected text pin the fact to first place; finding the sentence
  // alone would accept it at any rank.
  EXPECT_NE(query.out.find("\n1. Ginger can ease nausea.\n"), std::string::npos) << query.out;
}

// A pipe, folder or device where a module or config.md should be is refused with one line that
// names it; the program neither waits on it nor reads it without end.
TEST_F(ProgramEntryTest, FilesThatAreNotRegularAreRefusedWithALine) {
  // The good module stays in place for all cases, so each run shows that a refused file beside it
  // does not stop the program.
  add_demo_module();
  const std::string modules = folder_.string() + "/";
  const std::string config = modules + "config.md";
  const std::string not_regular = "not a regular file (a folder, pipe or device)";
  // All config.md cases end in this text, because a file that cannot be used is replaced as a
  // whole by the built-in settings.
  const std::string config_warning_end =
      ".\n         Using the built-in settings instead (web port 8080, API port 27495, host 127.0.0.1) with the "
      "command-line options.\n";
  // Each case holds a function and not a finished file, because several of them need the one name
  // config.md and so cannot exist together. The over-size case is 1024 * 1024 + 1 = 1048577 bytes,
  // one more than the limit named in its warning.
  const struct {
    const char* kind;
    std::function<void()> make;
    std::string line;
  } cases[] = {
      {"pipe module", [&] { ASSERT_EQ(::mkfifo((modules + "pipe.qem").c_str(), 0600), 0); },
       "skipped: open " + modules + "pipe.qem: " + not_regular + "\n"},
      {"folder module", [&] { std::filesystem::create_directory(modules + "folder.qem"); },
       "skipped: open " + modules + "folder.qem: " + not_regular + "\n"},
      {"device module", [&] { std::filesystem::create_symlink("/dev/zero", modules + "zero.qem"); },
       "skipped: open " + modules + "zero.qem: " + not_regular + "\n"},
      {"pipe config.md", [&] { ASSERT_EQ(::mkfifo(config.c_str(), 0600), 0); },
       "warning: " + config + " is not used: it could not be read (" + not_regular + ")" + config_warning_end},
      {"folder config.md", [&] { std::filesystem::create_directory(config); },
       "warning: " + config + " is not used: it could not be read (" + not_regular + ")" + config_warning_end},
      {"device config.md", [&] { std::filesystem::create_symlink("/dev/zero", config); },
       "warning: " + config + " is not used: it could not be read (" + not_regular + ")" + config_warning_end},
      {"over-size config.md",
       [&] { std::filesystem::resize_file(write("config.md", {'#'}), 1024 * 1024 + 1); },
       "warning: " + config + " is not used: it could not be read (larger than 1048576 bytes)" + config_warning_end},
      {"config.md with one byte that is not UTF-8", [&] { write("config.md", {'w', 'e', 'b', '_', 'p', 'o', 'r', 't', ':', '9', '\n', 0xFF}); },
       "warning: " + config + " is not used: it is not UTF-8 text; save it as UTF-8" + config_warning_end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    c.make();
    const ProgramRun r = run({"--info"});
    // Neither a skipped module nor an unused config.md changes the exit code.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Herbs and Nutrients"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    // Removes whatever this case made, so that the next one starts with the demo module alone.
    // Names that do not exist are passed over, and for a symbolic link the link goes and not the
    // device it points to.
    for (const char* name : {"pipe.qem", "folder.qem", "zero.qem", "config.md"}) std::filesystem::remove(modules + name);
  }
}

TEST_F(ProgramEntryTest, MalformedModuleKeyIsRefusedWithoutShowingIt) {
  add_demo_module();
  // Spells "module_key: abc" and a line end. The file can be read as text, so what is wrong is the
  // value of the key.
  write("config.md", std::vector<std::uint8_t>{'m', 'o', 'd', 'u', 'l', 'e', '_', 'k', 'e', 'y', ':', ' ', 'a', 'b', 'c', '\n'});
  const ProgramRun r = run({"--info"});
  // Unlike an unreadable config.md, which gives a warning and the built-in settings, a malformed
  // key ends the program.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("module_key"), std::string::npos) << r.err;
  // The message names the setting but must not repeat its value, which would put a key on the
  // terminal or into a saved error stream.
  EXPECT_EQ(r.err.find("abc"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tolvaran::testing
