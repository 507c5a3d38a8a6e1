// qem-build's command line, and modules built for another module key.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "src/modules/module_file.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/qem_writer/small_module.h"
#include "tools/qem_writer/build_arguments.h"
#include "tools/qem_writer/module_builder.h"

namespace tolvaran::testing {
namespace {

using writer::parse_build_arguments;

// The second half repeats the first in capitals, so both cases of hexadecimal digit are parsed.
constexpr std::string_view kKeyHex = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";

TEST(BuildArguments, DefaultsToTheBuiltInKey) {
  const std::vector<std::string_view> arguments = {"in.json", "out.qem", "--sign", "seed.hex"};
  const auto parsed = parse_build_arguments(arguments);
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->description_path, "in.json");
  EXPECT_EQ(parsed->output_path, "out.qem");
  EXPECT_EQ(parsed->seed_file, "seed.hex");
  EXPECT_EQ(parsed->key.constant, default_module_key().constant);
  EXPECT_EQ(parsed->key.context, default_module_key().context);
}

// The options stand before and between the two paths here, so the paths must be recognised by
// their order among themselves, not by their position in the list.
TEST(BuildArguments, KeyAndContextReplaceTheBuiltInPairOneByOne) {
  const std::vector<std::string_view> both = {"--key", kKeyHex, "in.json", "--context", "other-ctx-001", "out.qem"};
  const auto parsed = parse_build_arguments(both);
  ASSERT_TRUE(parsed) << parsed.error().message;
  // The first and last bytes together show that the digits keep their order and that the capital
  // FF is understood.
  EXPECT_EQ(parsed->key.constant[0], 0x00);
  EXPECT_EQ(parsed->key.constant[31], 0xFF);
  EXPECT_EQ(std::string(parsed->key.context.begin(), parsed->key.context.end()), "other-ctx-001");

  // With only the context given, the constant must still be the built-in one.
  const std::vector<std::string_view> context_only = {"in.json", "out.qem", "--context", "other-ctx-001"};
  EXPECT_EQ(parse_build_arguments(context_only)->key.constant, default_module_key().constant);
}

TEST(BuildArguments, RefusalsNeverShowTheValue) {
  // 62 digits still make whole bytes, so this is refused for its length alone. The next string has
  // the full 64 characters and one wrong digit. Both are named variables because the table below
  // holds only views of them.
  const std::string short_key(kKeyHex.substr(0, 62));
  const std::string bad_digit = "g" + std::string(kKeyHex.substr(1));
  const struct {
    std::vector<std::string_view> arguments;
    std::string_view message;
  } cases[] = {
      {{"in.json", "out.qem", "--key", short_key}, "--key is not 64 hexadecimal digits"},
      {{"in.json", "out.qem", "--key", bad_digit}, "--key is not 64 hexadecimal digits"},
      {{"in.json", "out.qem", "--context", "other-ctx-01"}, "--context is not 13 ASCII characters"},
      {{"in.json", "out.qem", "--context", "other-ctx-0\u00E9"}, "--context is not 13 ASCII characters"},
      {{"in.json", "out.qem", "--key"}, "--key needs a value"},
      {{"in.json", "out.qem", "--salt", "x"}, "unknown option \"--salt\""},
      {{"in.json"}, "expected a description file and an output file"},
      {{"in.json", "out.qem", "extra"}, "expected a description file and an output file"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_build_arguments(c.arguments);
    ASSERT_FALSE(parsed) << c.message;
    // Comparing the whole message, not a part, is what proves that the refused value is not quoted
    // in it.
    EXPECT_EQ(parsed.error().message, c.message);
  }
  const std::vector<std::string_view> help = {"--help"};
  // Help is accepted without the two paths that are otherwise required.
  EXPECT_TRUE(parse_build_arguments(help)->help);
}

using OtherModuleKey = TempFolderTest;

TEST_F(OtherModuleKey, ModuleOpensOnlyWithTheKeyItWasBuiltFor) {
  const std::vector<std::string_view> arguments = {"in.json", "out.qem", "--key", kKeyHex, "--context", "other-ctx-001"};
  const auto parsed = parse_build_arguments(arguments);
  ASSERT_TRUE(parsed) << parsed.error().message;
  auto built = writer::build_module(small_module(), parsed->key);
  ASSERT_TRUE(built) << built.error().message;
  const auto path = write("other-key.qem", built->image);

  // Opening with the right key first shows that the file is sound, so the refusals below come from
  // the key.
  auto opened = open_module(path, parsed->key);
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_EQ((*opened)->relation_names, (std::vector<std::string>{"TREATS", "CONTAINS"}));

  // Each of these keys has one half right, which shows that the constant and the context both
  // matter: a reader that ignored either would open the file with one of them.
  ModuleKey constant_only = parsed->key;
  constant_only.context = default_module_key().context;
  ModuleKey context_only = parsed->key;
  context_only.constant = default_module_key().constant;
  for (const ModuleKey& wrong : {default_module_key(), constant_only, context_only}) {
    EXPECT_FALSE(open_module(path, wrong));
  }
}

}  // namespace
}  // namespace tolvaran::testing
