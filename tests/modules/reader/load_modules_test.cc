// Loading a modules folder: skipped and duplicate files with their exact reports, the three
// folder failures with and without tolerance, relation words, attaching indexes and listings.
#include <gtest/gtest.h>

#include "src/modules/knowledge_base.h"
#include "src/modules/module_listing.h"
#include "src/search/module_search.h"
#include "src/search/query_terms.h"
#include "tests/modules/reader/module_fixture.h"
#include "tests/search/scripted_module_index.h"

namespace tolvaran::testing {
namespace {

// Gives each test module a slug, version and build time of its own over the shared herbs tables.
// The display name is the slug plus " name", so an expected text shows which of the two the code
// used.
writer::ModuleDescription module_description(const std::string& slug, std::uint16_t major, std::uint16_t minor,
                               std::uint64_t build_time = 1700000000) {
  writer::ModuleDescription description = herbs_description();
  // Replaces the herbs metadata whole: keys not named here are absent from the module. The numeric
  // built_at is what Listings needs for its non-text case.
  description.metadata = nlohmann::json{{"module_slug", slug}, {"module_name", slug + " name"}, {"built_at", 20260101}}.dump();
  description.header.version_major = major;
  description.header.version_minor = minor;
  description.header.build_time = build_time;
  return description;
}

class LoadModulesTest : public TempFolderTest {
 protected:
  Result<KnowledgeBase> load(bool tolerate = false, const std::vector<std::filesystem::path>& skip = {}) {
    // Each load starts with no reports, so a test that loads several times compares the last
    // load's lines alone.
    reports_.clear();
    return load_modules(folder_, tolerate, skip, default_module_key(),
                        [this](std::string_view line) { reports_ += line; });
  }
  // Keeps the order of base.modules, so comparing the result checks load order as well as which
  // files were taken.
  std::vector<std::string> module_files(const KnowledgeBase& base) {
    std::vector<std::string> names;
    for (const auto& m : base.modules) names.push_back(m->path.filename().string());
    return names;
  }
  std::string reports_;
};

TEST_F(LoadModulesTest, DamagedFilesAreSkippedAndReported) {
  write("b.qem", build_image(module_description("b", 1, 0)));
  write("a.qem", std::vector<std::uint8_t>(10, 0));
  write("Zeta.qem", build_image(module_description("zeta", 1, 0)));
  write("notes.txt", {1, 2, 3});
  auto base = load();
  ASSERT_TRUE(base) << base.error().message;
  EXPECT_EQ(module_files(*base), (std::vector<std::string>{"Zeta.qem", "b.qem"}));  // byte order: Z before b
  EXPECT_EQ(reports_, "skipped: " + (folder_ / "a.qem").string() + ": file too small\n");
  // Display names run parallel to modules: entry i belongs to module i.
  EXPECT_EQ(base->display_names, (std::vector<std::string>{"zeta name", "b name"}));
}

TEST_F(LoadModulesTest, LinesOnStandardErrorShowFileNamesWithoutControlCharacters) {
  // A name that would set the terminal's title and clear its screen.
  write("evil\x1b]0;PWNED\x07\x1b[2J.qem", std::vector<std::uint8_t>(10, 0));
  ::testing::internal::CaptureStderr();
  (void)load_modules(folder_, true, {}, default_module_key());
  report_search_to_standard_error("skipped index evil\x1b[2J.index: damaged\n");
  // Just the control characters ESC and BEL go; the printable rest of each sequence, such as
  // "]0;PWNED", stays in the name, and so does the newline that ends the line.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "skipped: " + (folder_ / "evil]0;PWNED[2J.qem").string() + ": file too small\n"
            "skipped index evil[2J.index: damaged\n");
}

// Three pairs, one per deciding rule. Versions compare as numbers, so 1.10 beats 1.9, which a text
// comparison would reverse. Equal versions fall to the later build time, so late.qem (200) wins
// although early.qem (100) sorts first. When both are equal, the first file name in byte order
// stays, here t1.qem.
TEST_F(LoadModulesTest, OneCopyPerSlug) {
  write("h-old.qem", build_image(module_description("herbs", 1, 9)));
  write("h-new.qem", build_image(module_description("herbs", 1, 10)));
  write("t1.qem", build_image(module_description("tie", 2, 0)));
  write("t2.qem", build_image(module_description("tie", 2, 0)));
  write("late.qem", build_image(module_description("time", 0, 0, 200)));
  write("early.qem", build_image(module_description("time", 0, 0, 100)));
  auto base = load();
  ASSERT_TRUE(base) << base.error().message;
  EXPECT_EQ(module_files(*base), (std::vector<std::string>{"h-new.qem", "late.qem", "t1.qem"}));
  // Reports follow the skipped files' names in byte order and name the copy in use. A header
  // version of 0.0 is shown as unknown.
  EXPECT_EQ(reports_,
            "skipped: early.qem is another copy of \"time name\"; using late.qem (version unknown)\n"
            "skipped: h-old.qem is another copy of \"herbs name\"; using h-new.qem (version 1.10.0)\n"
            "skipped: t2.qem is another copy of \"tie name\"; using t1.qem (version 2.0.0)\n");
}

// Goes through an unreadable folder, one without modules and one without usable modules. Each is
// an error by default and an empty knowledge base when tolerated.
TEST_F(LoadModulesTest, FolderFailures) {
  const std::string folder = folder_.string();
  const auto missing = folder_ / "absent";

  auto unreadable = load_modules(missing, false, {}, default_module_key(), [](std::string_view) {});
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().message, "read_dir " + missing.string() + ": No such file or directory");
  auto tolerated = load_modules(missing, true, {}, default_module_key(), [](std::string_view) {});
  ASSERT_TRUE(tolerated);
  EXPECT_TRUE(tolerated->modules.empty());

  // None of these three names counts as a module: the extension is matched by case, must come last
  // and needs a name before it.
  write("herbs.QEM", build_image(herbs_description()));
  write("herbs.qem.bak", build_image(herbs_description()));
  write(".qem", build_image(herbs_description()));
  EXPECT_EQ(load().error().message, "no .qem modules found in " + folder);
  EXPECT_TRUE(load(true)->modules.empty());

  // Now a module file is found but cannot be loaded, which changes the message from none found to
  // none usable.
  write("broken.qem", {1, 2, 3});
  EXPECT_EQ(load().error().message, "no usable .qem modules in " + folder);
  EXPECT_TRUE(load(true)->modules.empty());

  // The skip list, written with other separators, leaves the only file out.
  write("good.qem", build_image(herbs_description()));
  EXPECT_EQ(module_files(*load()), std::vector<std::string>{"good.qem"});
  const std::filesystem::path skip = folder + "/./good.qem";
  // broken.qem still lies in the folder, so leaving out good.qem gives the "no usable" failure.
  EXPECT_EQ(load(false, {skip}).error().message, "no usable .qem modules in " + folder);
}

TEST_F(LoadModulesTest, RelationWords) {
  writer::ModuleDescription first = module_description("one", 1, 0);
  // The last phrase has twelve words, while the others have two at most. It is there to test the
  // limit on max_relation_words.
  first.relations = {{"CAUSES", {"treats condition", "leads to", "the", "gets", "a b c d e f g h i j k l"}},
                     {"TREATS_CONDITION", {}}, {"CONTAINS", {}}};
  writer::ModuleDescription second = module_description("two", 1, 0);
  // The first module lists this relation without phrases, so "helps with" can only come from here:
  // words are gathered across modules.
  second.relations = {{"TREATS_CONDITION", {"helps with"}}, {"CONTAINS", {}}};
  write("1.qem", build_image(first));
  write("2.qem", build_image(second));
  auto base = load();
  ASSERT_TRUE(base) << base.error().message;
  // The relation name wins over the earlier module's surface phrase with the same words.
  EXPECT_EQ(base->relation_words.at("treats condition"), "TREATS_CONDITION");
  EXPECT_EQ(base->relation_words.at("leads to"), "CAUSES");
  EXPECT_EQ(base->relation_words.at("causes"), "CAUSES");
  EXPECT_EQ(base->relation_words.at("helps with"), "TREATS_CONDITION");
  // Some single words are refused as surface phrases, though "causes" above shows that one word
  // alone can be enough.
  EXPECT_FALSE(base->relation_words.contains("the"));
  EXPECT_FALSE(base->relation_words.contains("gets"));
  // Without a limit the twelve-word phrase would make this 12, and without that phrase it would be
  // 2.
  EXPECT_EQ(base->max_relation_words, 8u);
}

// Every index answers any request with the same two hits under its own name, so a test can tell
// which index a hit came from. "gingered" and "gingers" share the count 3, which leaves their
// order to the bytes.
std::unique_ptr<SearchIndexSet> scripted_set(const std::vector<std::string>& names) {
  std::vector<ModuleSearchIndex> indexes;
  for (const auto& name : names) indexes.push_back({name, 10, std::make_shared<ScriptedModuleIndex>(
                                      [](const SearchRequest&, const std::string& index_name) {
                                        return std::vector<SearchHit>{{index_name, 1, 2.0f}, {index_name, 0, 1.0f}};
                                      },
                                      ScriptedModuleIndex::Segments{{{"ginger", 9}, {"gingered", 3}, {"gingers", 3}}})});
  return std::make_unique<SearchIndexSet>(std::move(indexes));
}

TEST_F(LoadModulesTest, AttachSearchIndexes) {
  write("alpha.qem", build_image(module_description("alpha", 1, 0)));
  write("beta.qem", build_image(module_description("beta", 1, 0)));
  KnowledgeBase base = attach_search_indexes(load().value(), scripted_set({"beta", "gamma"}));
  EXPECT_EQ(base.index_positions.size(), 1u);
  // The value is the module's place in base.modules, not the index's place in the set: beta is
  // second among the modules but first in the set. gamma has no module and alpha no index, so
  // neither gets an entry.
  EXPECT_EQ(base.index_positions.at("beta"), 1u);
  ASSERT_TRUE(base.search_indexes);

  base = attach_search_indexes(std::move(base), scripted_set({"alpha"}));
  // A second attach replaces the positions as well as the set; beta's old entry must not remain,
  // since the new set has no index for it.
  EXPECT_EQ(base.index_positions.size(), 1u);
  EXPECT_EQ(base.index_positions.at("alpha"), 0u);
  EXPECT_EQ(base.search_indexes->indexes().front().name, "alpha");

  // The set is kept even when no module matches any of its indexes.
  KnowledgeBase empty = attach_search_indexes(KnowledgeBase{}, scripted_set({"alpha"}));
  EXPECT_TRUE(empty.index_positions.empty());
  EXPECT_TRUE(empty.search_indexes);

  // The search concatenates the indexes' hits in order; variants exclude the word, rank by
  // count then bytes, and short words are not widened.
  const auto hits = search_all_modules(*scripted_set({"x", "y"}), SearchRequest{});
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0].module, "x");
  EXPECT_EQ(hits[3].module, "y");
  const auto set = scripted_set({"x", "y"});
  // Both indexes hold the same words, yet each variant comes back once. The query word itself
  // stays first.
  EXPECT_EQ(expand_query_terms(*set, "ginger"), (std::vector<std::string>{"ginger", "gingered", "gingers"}));
  // Asking the same set again must give the same list, whatever the first call left behind in it.
  EXPECT_EQ(expand_query_terms(*set, "ginger"), (std::vector<std::string>{"ginger", "gingered", "gingers"}));
  EXPECT_EQ(expand_query_terms(*set, "tea"), std::vector<std::string>{"tea"});
  EXPECT_EQ(expand_query_terms(*set, "b12x"), std::vector<std::string>{"b12x"});
}

TEST_F(LoadModulesTest, Listings) {
  write("herbs.qem", build_image(module_description("herbs", 1, 2)));
  KnowledgeBase base = load().value();
  const auto info = build_module_info(base, 0);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->slug, "herbs");
  EXPECT_EQ(info->version, "1.2.0");
  // The build time set above would read 2023-11-14, so the published date comes from elsewhere in
  // the herbs description.
  EXPECT_EQ(info->published, "2000-02-29");
  EXPECT_EQ(info->built_at, "");  // a number, not a text
  EXPECT_EQ(info->description, "");
  EXPECT_EQ(info->entities, 3u);
  EXPECT_EQ(info->sources, 2u);
  EXPECT_EQ(info->size_bytes, std::filesystem::file_size(folder_ / "herbs.qem"));
  // A position past the last module gives no info instead of reading out of range.
  EXPECT_FALSE(build_module_info(base, 1));

  const auto rows = list_module_infos(base);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "herbs name");
  std::filesystem::remove(folder_ / "herbs.qem");
  // The size is taken from the disk at each call, so a file removed after loading counts as 0
  // bytes while the rest of the listing still works.
  EXPECT_EQ(build_module_info(base, 0)->size_bytes, 0u);
}

}  // namespace
}  // namespace tolvaran::testing
