// Module slugs, display names, versions, relation phrases and folder entry filtering.
#include <gtest/gtest.h>

#include "src/modules/knowledge_base.h"
#include "src/modules/module_names.h"
#include "src/modules/row_lookups.h"

namespace tolvaran {
namespace {

// Runs the naming, version, phrase and folder helpers on literal inputs and compares the results,
// with no module image opened. The slug, name and version readers need a ModuleFile, so
// bare_module sets just its path, metadata and version text and leaves the rest at their defaults.
// The other helpers take plain values; index_relation_surfaces and filter_module_entries also
// carry state between calls in variables the caller owns.
std::shared_ptr<ModuleFile> bare_module(const char* path, nlohmann::ordered_json metadata, std::string version = {}) {
  auto module = std::make_shared<ModuleFile>();
  module->path = path;
  module->metadata = JsonDocument(std::move(metadata));
  module->version_text = std::move(version);
  return module;
}

// An empty slug falls back to the file stem, while an empty name is kept and a name that is not a
// string falls back. The fixed display name replaces a match in the slug, the trimmed name or the
// stem, whatever the letter case. A stem may carry a version such as "-2.1", but "-2024" is not
// taken for one.
TEST(ModuleNames, SlugAndDisplayName) {
  const struct {
    const char* path;
    const char* metadata;
    const char* slug;
    const char* name;
  } cases[] = {
      {"/m/herbs-1.2.0.qem", "{}", "herbs-1.2.0", "herbs-1.2.0"},
      {"/m/herbs.qem", R"({"module_slug": "h", "module_name": "Herbs"})", "h", "Herbs"},
      {"/m/herbs.qem", R"({"module_slug": "", "module_name": ""})", "herbs", ""},
      {"/m/x.qem", R"({"module_slug": "Alternative-Medicine", "module_name": "Whatever"})", "Alternative-Medicine",
       "Natural Medicine"},
      {"/m/x.qem", R"({"module_name": "  alternative medicine "})", "x", "Natural Medicine"},
      {"/m/x.qem", R"({"module_name": "Alternative Medicines"})", "x", "Alternative Medicines"},
      {"/m/alternative-medicine-2.1.qem", "{}", "alternative-medicine-2.1", "Natural Medicine"},
      {"/m/alternative-medicine-2024.qem", "{}", "alternative-medicine-2024", "alternative-medicine-2024"},
      {"/m/.qem", R"({"module_name": 5})", ".qem", ".qem"},
  };
  for (const auto& c : cases) {
    auto module = bare_module(c.path, nlohmann::ordered_json::parse(c.metadata));
    EXPECT_EQ(read_module_slug(*module), c.slug) << c.path << " " << c.metadata;
    EXPECT_EQ(read_module_name(*module), c.name) << c.path << " " << c.metadata;
  }
}

TEST(ModuleNames, FileStems) {
  EXPECT_EQ(file_stem_text("/a/b.c.qem"), "b.c");
  EXPECT_EQ(file_stem_text("/a/.qem"), ".qem");
  EXPECT_EQ(file_stem_text("/a/.."), "..");
  EXPECT_EQ(file_stem_text("/a/noext"), "noext");
  // 0xFF cannot occur in UTF-8, so it becomes U+FFFD, whose three bytes are expected here.
  EXPECT_EQ(file_stem_text(std::string("/a/\xff.qem")), "\xEF\xBF\xBD");
}

// Each part between dots gives its leading number, or 0 if it has none. The 20-digit part does not
// fit in 64 bits and also becomes 0, not the largest value.
TEST(ModuleVersion, PartsAndOrder) {
  const struct {
    const char* text;
    std::vector<std::uint64_t> parts;
  } cases[] = {
      {"", {0}},
      {"1.10", {1, 10}},
      {"2.0-beta", {2, 0}},
      {"beta", {0}},
      {"+3.1", {3, 1}},
      {"1..2", {1, 0, 2}},
      {"99999999999999999999.1", {0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_module_version(*bare_module("/m/a.qem", {}, c.text)).parts, c.parts) << c.text;

  // Parts compare as numbers: 10 beats 9, although "1.10" sorts before "1.9" as text.
  EXPECT_TRUE(version_parts_greater({1, 10}, {1, 9}));
  EXPECT_TRUE(version_parts_greater({1, 2, 0}, {1, 2}));
  EXPECT_FALSE(version_parts_greater({1, 2}, {1, 2}));
  EXPECT_FALSE(version_parts_greater({0}, {1}));
}

TEST(RelationWords, PhrasesAndLimits) {
  KeyedTextMap<std::string> words;
  std::uint64_t max_words = 1;
  for (const char* ignored : {"the", "of", "gets", "Make", "", "!!"}) index_relation_surfaces(max_words, words, ignored, "R");
  EXPECT_TRUE(words.empty());
  EXPECT_EQ(max_words, 1u);

  index_relation_surfaces(max_words, words, "TREATS_CONDITION", "TREATS_CONDITION");
  index_relation_surfaces(max_words, words, "treats condition", "OTHER");  // first entry wins
  index_relation_surfaces(max_words, words, "of the", "R2");              // two stopwords are kept
  index_relation_surfaces(max_words, words, "a b c d e f g h i j k l", "LONG");
  // Keys are lower-cased with underscores turned into spaces, so both spellings above meet in one
  // key; the value keeps the relation name as given.
  EXPECT_EQ(words.at("treats condition"), "TREATS_CONDITION");
  EXPECT_EQ(words.at("of the"), "R2");
  EXPECT_EQ(max_words, 12u);  // capped at 8 by load_modules
}

TEST(FolderEntries, ExtensionAndSkipList) {
  const std::vector<std::string> names = {"herbs.QEM", "herbs.qem.bak", ".qem", "a.qem", "b.qem", "sub.qem", ".."};
  // Spelled differently from the folder path on purpose: the skip list must match after the
  // doubled slash and the "." are resolved.
  const std::vector<std::filesystem::path> skip = {"/data//mods/./b.qem"};
  std::vector<std::string> kept;
  // The filter resumes from position and moves it on, which is what ends this loop.
  std::size_t position = 0;
  while (auto path = filter_module_entries("/data/mods", names, position, skip)) kept.push_back(path->string());
  EXPECT_EQ(kept, (std::vector<std::string>{"/data/mods/a.qem", "/data/mods/sub.qem"}));
}

// The scheme matches in any letter case and the address keeps its own. Unicode spaces are trimmed
// at the ends, but a space inside, or nothing after the scheme, empties the whole text.
TEST(CleanStoredText, WebAddressesOnly) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  HTTPS://Example.ORG/A  ", "HTTPS://Example.ORG/A"},
      {"http://x", "http://x"},
      {"https://", ""},
      {"http://", ""},
      {"https://a b", ""},
      {"ftp://example.org", ""},
      {"\u3000https://example.org\u00a0", "https://example.org"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_stored_text(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tolvaran
