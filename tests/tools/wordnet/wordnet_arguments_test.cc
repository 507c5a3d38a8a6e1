// wordnet-build's command line: help, refusals and table storage.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "tools/wordnet/wordnet_arguments.h"
#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::testing {
namespace {

using wordnet::parse_wordnet_arguments;

// Four placements count as help: alone, short form, after an output name, and after an option that
// is otherwise refused. In the last one help wins over the "unknown option" error.
TEST(WordnetArguments, HelpBuildsNothingWhereverItStands) {
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{"--help"}, {"-h"}, {"out.qem", "--help"}, {"--bogus", "--help"}}) {
    const auto parsed = parse_wordnet_arguments(arguments);
    ASSERT_TRUE(parsed) << arguments.size();
    EXPECT_TRUE(parsed->help);
    EXPECT_TRUE(parsed->output.empty()) << "no module is named after an option";
  }
  EXPECT_NE(wordnet::wordnet_help_text().find("usage: wordnet-build"), std::string::npos);
}

TEST(WordnetArguments, FolderOutputAndOptions) {
  // "--sign" takes "seed.hex" as its value, which leaves "dict" and "out.qem" as the two
  // positional arguments. "--table" may be repeated, unlike "--sign".
  const std::vector<std::string_view> arguments = {"dict", "out.qem", "--sign", "seed.hex", "--index-folder",
                                                   "--table", "facts=zstd9,4096", "--table", "sources=raw"};
  const auto parsed = parse_wordnet_arguments(arguments);
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_FALSE(parsed->help);
  EXPECT_EQ(parsed->folder, "dict");
  EXPECT_EQ(parsed->output, "out.qem");
  EXPECT_EQ(parsed->seed_file, "seed.hex");
  EXPECT_TRUE(parsed->index && parsed->index_folder);
  // "facts=zstd9,4096" splits into a compressed frame, level 9 and blocks of 4096 bytes. The name
  // "facts" stands for table 6 and "sources" for table 7.
  EXPECT_EQ(parsed->tables.at(6).frame, writer::FrameKind::kCompressed);
  EXPECT_EQ(parsed->tables.at(6).level, 9);
  EXPECT_EQ(parsed->tables.at(6).block_bytes, 4096u);
  EXPECT_EQ(parsed->tables.at(7).frame, writer::FrameKind::kRaw);
  EXPECT_EQ(parsed->tables.at(5).frame, writer::default_table_storage().at(5).frame) << "untouched tables keep the default";

  // A lone positional argument is the output, not the folder, so the folder falls back to its
  // default.
  const std::vector<std::string_view> output_only = {"out.qem"};
  EXPECT_EQ(parse_wordnet_arguments(output_only)->folder, wordnet::kDefaultDictFolder);
}

TEST(WordnetArguments, Refusals) {
  // Messages are compared whole, so any rewording in the parser must be repeated here. Rows about
  // options mostly carry a valid output name too, so that the missing-output refusal cannot be
  // what fires.
  const struct {
    std::vector<std::string_view> arguments;
    std::string_view message;
  } cases[] = {
      {{"out.qem", "--bogus"}, "unknown option \"--bogus\""},
      {{"-x", "out.qem"}, "unknown option \"-x\""},
      {{"out.qem", "--sign"}, "--sign needs a value"},
      {{"out.qem", "--sign", "a", "--sign", "b"}, "--sign is given twice"},
      {{}, "expected an output file, after an optional folder"},
      {{"a", "b", "c"}, "expected an output file, after an optional folder"},
      {{"out.qem", "--no-index", "--index-folder"}, "--index-folder and --no-index exclude each other"},
      {{"out.qem", "--table", "vocabulary=raw"}, "--table \"vocabulary=raw\": unknown table \"vocabulary\""},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_wordnet_arguments(c.arguments);
    // Stops the test on an unexpected success, since the next line reads the error.
    ASSERT_FALSE(parsed) << c.message;
    EXPECT_EQ(parsed.error().message, c.message);
  }
}

}  // namespace
}  // namespace tolvaran::testing
