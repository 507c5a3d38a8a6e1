// The real program, copied into a folder of its own: options, exit codes and the terminal
// modes on the demo module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/temp_folder.h"
#include "tools/qem_writer/module_builder.h"
#include "tools/qem_writer/signing_seed.h"
#include "tools/qem_writer/description_json.h"

namespace tolvaran::testing {
namespace {

struct ProgramRun {
  int code;
  std::string out;
  std::string err;
};

class ProgramEntryTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    program_ = folder_ / "tolvaran";
    std::filesystem::copy_file(TOLVARAN_PROGRAM, program_);
  }

  void add_demo_module() {
    auto description = writer::load_module_description(TOLVARAN_DEMO_FACTS).value();
    description.signing_seed = writer::read_seed_file(TOLVARAN_FIXTURES_DIR "/development-signing-key.hex").value();
    write("herbs-and-nutrients.qem", writer::build_module(description).value().image);
  }

  // Runs the program with the arguments (single-quoted for the shell), standard input empty.
  ProgramRun run(const std::vector<std::string>& arguments) {
    std::string command = "TOLVARAN_NO_HANDOFF= '" + program_.string() + "'";
    for (const std::string& a : arguments) command += " '" + a + "'";
    const auto out = folder_ / "out.txt", err = folder_ / "err.txt";
    command += " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    return {(status >> 8) & 0xFF, slurp(out), slurp(err)};
  }

  static std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path program_;
};

TEST_F(ProgramEntryTest, OptionsThatActAtOnce) {
  const ProgramRun version = run({"--version", "--bogus"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "Tolvaran 0.5.4 (published 2026-11-27)\n");

  const ProgramRun help = run({"-h"});
  EXPECT_EQ(help.code, 2);
  EXPECT_TRUE(help.err.starts_with("Tolvaran -- a local knowledge base that answers like a language model\n"));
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
  EXPECT_NE(info.err.find("loaded 1 modules, 38 facts\n\nproduct catalog: 32 products (built in)\n"), std::string::npos)
      << info.err;

  const ProgramRun query = run({"--query", "Does ginger help with nausea?", "--limit", "5"});
  EXPECT_EQ(query.code, 0);
  EXPECT_NE(query.out.find("Ginger may ease nausea and vomiting in early pregnancy. [1]"), std::string::npos) << query.out;

  const ProgramRun empty_prompt = run({"--interactive"});
  EXPECT_EQ(empty_prompt.code, 0);
}

TEST_F(ProgramEntryTest, MalformedModuleKeyIsRefusedWithoutShowingIt) {
  add_demo_module();
  write("config.md", std::vector<std::uint8_t>{'m', 'o', 'd', 'u', 'l', 'e', '_', 'k', 'e', 'y', ':', ' ', 'a', 'b', 'c', '\n'});
  const ProgramRun r = run({"--info"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("module_key"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("abc"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tolvaran::testing
