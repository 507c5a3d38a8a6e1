// Opening the search indexes of a module folder: embedded tables, index folders beside the
// files, and one line for every module whose index is damaged or does not open.
#include "src/search/open_search_indexes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "base/text/printable_text.h"
#include "src/search/engine_error_text.h"
#include "src/search/index_folder_failure.h"
#include "src/search/module_search.h"
#include "tests/search/module_index_files.h"
#include "tests/support/temp_folder.h"

namespace tolvaran::testing {
namespace {

// Ids run from 0 to n - 1, and each statement starts with the word "fact", so a search for that
// word can match every document made here.
std::vector<IndexedFact> facts(std::size_t n) {
  std::vector<IndexedFact> out;
  for (std::size_t i = 0; i < n; ++i) {
    IndexedFact& fact = out.emplace_back();
    fact.statement = "fact number " + std::to_string(i);
    fact.fact_id = i;
  }
  return out;
}

// The fixture keeps the module files and index folders of one test together in a temporary folder,
// along with the lines reported for them. A set returned by open still reports into the fixture
// when it is searched later, which the tests of damaged indexes use.
class OpenSearchIndexes : public TempFolderTest {
 protected:
  // Opens the given files of the folder, in order, keeping what was reported.
  Result<std::unique_ptr<SearchIndexSet>> open(const std::vector<std::string>& names) {
    std::vector<ModuleIndexSource> sources;
    // No mapping is passed, so the opener has to map the file itself. The test with a ready
    // mapping further down takes the other path.
    for (const std::string& name : names) sources.push_back({folder_ / name, nullptr});
    // Clearing here lets one test open several sets in turn and count the lines of each on its
    // own.
    lines.clear();
    return open_search_indexes(sources, [&](std::string_view line) { lines.emplace_back(line); });
  }
  void write_folder_index(const std::string& name, std::size_t docs) {
    std::filesystem::create_directories(folder_ / name);
    // All the documents go into one segment, so the document count of the opened index equals the
    // number asked for.
    auto written = orvalin::kit::write_index_folder(folder_ / name, module_index_input({facts(docs)}));
    ASSERT_TRUE(written.has_value()) << written.error();
  }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  std::vector<std::string> lines;
};

// Name and document count are joined as in "a:3", so one comparison checks which indexes opened,
// in what order, and from which source, since the sources differ in their counts.
std::vector<std::string> names_of(const SearchIndexSet& set) {
  std::vector<std::string> names;
  for (const ModuleSearchIndex& index : set.indexes()) names.push_back(index.name + ":" + std::to_string(index.doc_count));
  return names;
}

TEST_F(OpenSearchIndexes, EmbeddedIndexesAndFoldersInModuleOrder) {
  // Two segments of 2 and 1 facts: the count of 3 expected for this module is a sum over segments.
  write("a.qem", module_with_index(module_index_files(module_index_input({facts(2), facts(1)}))));
  write_folder_index("a.index", 7);  // ignored: the file carries its own index
  write("b.qem", module_without_index());
  write_folder_index("b.index", 3);
  write("c.qem", module_without_index());  // no index anywhere: passed over silently
  // Something of the right name exists here but is not a folder, which must count as no index and
  // not as a broken one.
  write("c.index", {});                    // a file, not a folder
  // The name starts with its only dot, so that dot begins no extension: the whole of ".hidden" is
  // the module name, and its folder is ".hidden.index".
  write(".hidden", module_without_index());
  write_folder_index(".hidden.index", 1);

  auto set = open({"a.qem", "b.qem", "c.qem", ".hidden"});
  ASSERT_TRUE(set.has_value()) << set.error().message;
  // The count for a is 3 and not 7, so the embedded index won over the folder beside it. The
  // module without an index leaves no gap in the list.
  EXPECT_EQ(names_of(**set), (std::vector<std::string>{"a:3", "b:3", ".hidden:1"}));
  EXPECT_EQ((*set)->doc_count(), 7u);
  // The streamed message is evaluated only when the check fails, so front is not called on an
  // empty vector.
  EXPECT_TRUE(lines.empty()) << lines.front();
  // Three indexes opened, the smallest number for which the sizes checked at the end of this file
  // give a pool.
  EXPECT_NE((*set)->pool(), nullptr);
}

TEST_F(OpenSearchIndexes, NoIndexAtAllIsTheOnlyFailureAndPrintsNothing) {
  write("plain.qem", module_without_index());
  // An empty folder and a folder whose only module has no index must end the same way.
  for (const auto& names : {std::vector<std::string>{}, std::vector<std::string>{"plain.qem"}}) {
    auto set = open(names);
    ASSERT_FALSE(set.has_value());
    EXPECT_EQ(set.error().message, kNoUsableSearchIndex);
    EXPECT_TRUE(lines.empty());
  }
}

TEST_F(OpenSearchIndexes, EachBadModuleIsReportedOnceAndTheOthersOpen) {
  // One sound index of two facts is the base for the edits below, so each case differs from a
  // working module by the one thing its label names.
  const orvalin::kit::IndexFiles good = module_index_files(module_index_input({facts(2)}));
  // This edits the table's own fields and entries before it is laid out as bytes, while the file
  // contents stay intact. The fault therefore lies in the table, not in the index it describes.
  const auto damaged = [&](const std::function<void(HandTable&)>& change) {
    HandTable table = index_table(good);
    change(table);
    return HandModule{.section = table.bytes()}.bytes();
  };
  // Here the file is dropped before the table is built, so the table itself is consistent and the
  // loss shows up only when the index is opened.
  const auto without = [&](std::string_view suffix) {
    orvalin::kit::IndexFiles cut = good;
    std::erase_if(cut.files, [&](const auto& file) { return file.name.ends_with(suffix); });
    return module_with_index(cut);
  };
  // The first file of the kit's output is meta.json. An edit may change its length, because the
  // table is built afterwards and takes offsets and sizes from the new bytes.
  const auto with_meta = [&](const std::function<void(std::string&)>& change) {
    orvalin::kit::IndexFiles edited = good;
    std::string meta(edited.files[0].bytes.begin(), edited.files[0].bytes.end());
    change(meta);
    edited.files[0].bytes.assign(meta.begin(), meta.end());
    return module_with_index(edited);
  };
  // This builds a working index whose schema departs from the expected one either by extra fields
  // or by a fact_id that is not a fast field.
  const auto schema_of = [](std::vector<orvalin::FieldEntry> extra, bool fast_fact_id) {
    orvalin::SchemaBuilder builder;
    for (const char* name : {"statement", "subject", "object", "relation", "kind", "topic"}) {
      orvalin::TextOptions text;
      text.indexing = orvalin::TextFieldIndexing{orvalin::RecordOption::Basic, false, orvalin::TokenizerName("raw")};
      (void)builder.add_field({name, orvalin::FieldType::str(text)});
    }
    orvalin::NumericOptions numeric;
    numeric.fast = fast_fact_id;
    (void)builder.add_field({"fact_id", orvalin::FieldType::u64(numeric)});
    // The extra fields come last so that the numbers used below stay valid: the six text fields
    // take 0 to 5 and fact_id takes 6.
    for (auto& entry : extra) (void)builder.add_field(std::move(entry));
    orvalin::kit::IndexInput input;
    input.schema = builder.build();
    // One document with a text in field 0 and a number in field 6 is enough for the index to hold
    // a segment.
    input.segments.emplace_back().documents.emplace_back().add_text(0, "text").add_u64(6, 1);
    return module_with_index(module_index_files(input));
  };

  // The module stays loaded and answers by name: the line says that, not that it was skipped.
  const std::string damaged_line = path("bad.qem") + ": its search index is damaged; its facts are still found by name\n";
  const std::string old_text = ": built for the old module format; recompile the module\n";
  struct Case {
    const char* label;
    std::vector<std::uint8_t> module;  // written as bad.qem, with a good bad.index beside it
    std::string line_start;            // the line begins with this (then the engine's text)
    std::string line_end;
  };
  // Faults in the table give the damaged line, an unexpected schema gives the advice to recompile,
  // and an index that the engine cannot open gives a skip line with the engine's text. Where the
  // ending is empty, the expected start already holds the complete line with its newline.
  const std::vector<Case> cases = {
      {"table version 2", damaged([](HandTable& t) { t.version = 2; }), damaged_line, ""},
      {"4097 files", damaged([](HandTable& t) { t.file_count = 4097; }), damaged_line, ""},
      {"file one byte past its section", damaged([](HandTable& t) { t.entries.back().length += 1; }),
       damaged_line, ""},
      {"name with a slash", damaged([](HandTable& t) { t.entries.back().name = "a/b"; }),
       damaged_line, ""},
      {"empty name", damaged([](HandTable& t) { t.entries.back().name.clear(); }),
       damaged_line, ""},
      {"no meta.json", damaged([](HandTable& t) { t.entries.front().name = "meta.jsn"; }),
       damaged_line, ""},
      {"meta.json not JSON", with_meta([](std::string& m) { m = "{nope"; }), "skipped the index inside " + path("bad.qem") + ": ",
       "\n"},
      {"module_id field", schema_of({{"module_id", orvalin::FieldType::u64({})}}, true),
       "skipped index " + path("bad.qem") + old_text, ""},
      {"fact_id not fast", schema_of({}, false), "skipped index " + path("bad.qem") + old_text, ""},
      {"segment without its terms", without(".term"), "skipped index " + path("bad.qem") + ": ", "\n"},
  };
  write("good.qem", module_with_index(good));
  // This sound folder must not step in for a damaged embedded index. If it did, "bad:4" would
  // appear among the names below.
  write_folder_index("bad.index", 4);
  for (const Case& c : cases) {
    write("bad.qem", c.module);
    // The bad module comes first, so its failure must not keep the one after it from opening.
    auto set = open({"bad.qem", "good.qem"});
    ASSERT_TRUE(set.has_value()) << c.label;
    EXPECT_EQ(names_of(**set), std::vector<std::string>{"good:2"}) << c.label;
    // This has to stop the test on a mismatch, because the checks below read the first line.
    ASSERT_EQ(lines.size(), 1u) << c.label;
    EXPECT_TRUE(lines[0].starts_with(c.line_start)) << c.label << ": " << lines[0];
    EXPECT_TRUE(lines[0].ends_with(c.line_end)) << c.label << ": " << lines[0];
    // Together with the expected start and end, this shows that engine text was not allowed to
    // break the report into several lines.
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '\n'), 1) << c.label << ": " << lines[0];
  }

  // Damage that opening does not see and the first search meets: that search writes one line
  // and the index is used no more, while the good module goes on answering.
  const auto max_doc = [](std::string value) {
    return [value](std::string& meta) {
      // The edit finds the key, then the first run of digits after it, and replaces that run. With
      // one segment of two facts, 2 becomes 0 and the rest of the JSON stays valid.
      const std::size_t key = meta.find("\"max_doc\"");
      ASSERT_NE(key, std::string::npos) << meta;
      const std::size_t start = meta.find_first_of("0123456789", key);
      meta.replace(start, meta.find_first_not_of("0123456789", start) - start, value);
    };
  };
  const struct {
    const char* label;
    std::vector<std::uint8_t> module;
  } searched_cases[] = {
      {".pos file listed with length 0", damaged([](HandTable& t) {
         // Only the length in the table changes. The bytes remain in the payload, and an empty
         // range is still a valid one, so the table passes when the index is opened.
         for (HandEntry& entry : t.entries)
           if (entry.name.ends_with(".pos")) entry.length = 0;
       })},
      {"max_doc 0", with_meta(max_doc("0"))},
  };
  SearchRequest request;
  // The word "fact" occurs in each statement of both modules, so the damaged index has to be read
  // and the good one has two hits to give.
  request.entries.push_back({{{"fact"}}, 1.0f, false, 2});
  for (const auto& c : searched_cases) {
    write("bad.qem", c.module);
    auto set = open({"bad.qem", "good.qem"});
    ASSERT_TRUE(set.has_value()) << c.label;
    // Both indexes must open, otherwise the damage would have been met too early and the search
    // below would not be tested.
    ASSERT_EQ((*set)->indexes().size(), 2u) << c.label;
    EXPECT_TRUE(lines.empty()) << c.label << ": " << lines.front();
    // The first question triggers the failure; the next two check that the answer stays the same
    // and that nothing more is written.
    for (int question = 0; question < 3; ++question) {
      const std::vector<SearchHit> hits = search_all_modules(**set, request);
      // Exactly the two facts of the good module remain: a failed module contributes no partial
      // hits.
      ASSERT_EQ(hits.size(), 2u) << c.label;
      EXPECT_EQ(hits[0].module, "good") << c.label;
    }
    ASSERT_EQ(lines.size(), 1u) << c.label;
    EXPECT_TRUE(lines[0].starts_with("skipped the index inside " + path("bad.qem") + " after a failed search: "))
        << c.label << ": " << lines[0];
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '\n'), 1) << c.label << ": " << lines[0];
    EXPECT_TRUE(lines[0].ends_with("\n")) << c.label << ": " << lines[0];
    // The bad module was listed first, so it is number 0 in the set. It stays in the list and is
    // only marked as not usable.
    EXPECT_FALSE((*set)->usable(0)) << c.label;
  }
}

TEST_F(OpenSearchIndexes, FilesThatDoNotOpenAndBrokenFoldersAreReported) {
  write("good.qem", module_with_index(module_index_files(module_index_input({facts(1)}))));
  write("folder.qem", module_without_index());
  std::filesystem::create_directories(folder_ / "folder.index");
  write("folder.index/meta.json", text_bytes("not json"));

  // The two failing modules come before the sound one, and their lines are expected in the same
  // order.
  auto set = open({"missing.qem", "folder.qem", "good.qem"});
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(names_of(**set), std::vector<std::string>{"good:1"});
  ASSERT_EQ(lines.size(), 2u);
  // A module file that cannot be opened is named by its own path and by the system's reason, while
  // the broken folder below is named by the folder's path.
  EXPECT_EQ(lines[0], path("missing.qem") +
                         ": its search index cannot be read (No such file or directory); its facts are still found by name\n");
  EXPECT_TRUE(lines[1].starts_with("skipped index " + path("folder.index") + ": ")) << lines[1];
  // A damaged folder is not mended by moving it: no hint about a writable location.
  EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), '\n'), 1) << lines[1];
  EXPECT_TRUE(lines[1].ends_with("\n")) << lines[1];
}

// A damaged meta.json is quoted by its first characters only, and printable: the line stays
// short whatever the file holds, inside a module or in a folder beside it.
TEST_F(OpenSearchIndexes, ADamagedMetaJsonIsQuotedShortAndPrintable) {
  // The text starts like real JSON and is never closed, so it fails to parse, and the quoted part
  // begins with a brace that the test can look for.
  std::string meta = "{\"segments\": [";
  // Each round adds a C1 control character and an escape sequence that would clear a terminal.
  // With 7 bytes a round the file grows to about 14 KB, far more than a line should quote.
  for (int i = 0; i < 2000; ++i) meta += "\u009b\x1b[2J ";
  orvalin::kit::IndexFiles inside = module_index_files(module_index_input({facts(1)}));
  inside.files[0].bytes.assign(meta.begin(), meta.end());
  write("inside.qem", module_with_index(inside));
  write("folder.qem", module_without_index());
  std::filesystem::create_directories(folder_ / "folder.index");
  write("folder.index/meta.json", text_bytes(meta));
  write("good.qem", module_with_index(module_index_files(module_index_input({facts(1)}))));

  auto set = open({"inside.qem", "folder.qem", "good.qem"});
  ASSERT_TRUE(set.has_value());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("skipped the index inside " + path("inside.qem") + ": ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("skipped index " + path("folder.index") + ": ")) << lines[1];
  for (const std::string& line : lines) {
    // The search includes the opening quote mark and the brace, so it finds the quoted file text
    // and not the word "Content" elsewhere.
    const std::size_t quote = line.find("Content: \"{");
    ASSERT_NE(quote, std::string::npos) << line;
    // 120 characters of the file, then "…".
    const std::string quoted = line.substr(quote + 9, line.size() - quote - 10);
    // Characters are counted, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
    // skipped. The closing ellipsis takes three bytes and counts as one character.
    const auto chars = std::count_if(quoted.begin(), quoted.end(), [](char c) { return (c & 0xC0) != 0x80; });
    EXPECT_EQ(chars, static_cast<std::ptrdiff_t>(kQuotedFileChars + 1)) << line;
    EXPECT_TRUE(quoted.ends_with("\u2026")) << line;
    // The bound is relative to the folder path because the temporary folder's name may be of any
    // length.
    EXPECT_LT(line.size(), path("folder.index").size() + 400) << line;
    // If making the line printable changes nothing, no raw control character from the file has
    // reached it.
    EXPECT_EQ(printable_text(line, true), line) << line;
  }
}

TEST(IndexFolderFailureLine, HintsAtAWritableLocationOnlyWhenAccessIsRefused) {
  using orvalin::EngineError;
  using orvalin::IoError;
  using orvalin::OpenDirectoryError;
  const std::string hint =
      "  (an index folder needs a writable location: copy the program and modules off read-only media)\n";
  // The engine's errors hold the system error through a shared pointer, so the code is wrapped
  // once here for the folder and write cases.
  const auto refused = [](int code) { return orvalin::share(IoError::from_os(code)); };
  // Refused access arrives through three different error types and with both EACCES and EPERM. The
  // case with EFBIG has the same type as the first one, so it is the system code, not the type,
  // that must decide about the hint.
  const struct {
    const char* label;
    EngineError error;
    bool hinted;
  } cases[] = {
      {"read refused", EngineError(orvalin::OpenReadError::io(IoError::from_os(EACCES), "meta.json")), true},
      {"folder refused", EngineError(OpenDirectoryError{OpenDirectoryError::IoError{refused(EPERM), "x"}}), true},
      {"write refused", EngineError(orvalin::OpenWriteError{orvalin::FileIoError{refused(EACCES), "lock"}}), true},
      {"file too large", EngineError(orvalin::OpenReadError::io(IoError::from_os(EFBIG), "meta.json")), false},
      {"too many values", EngineError::data_corruption("too many values", "meta.json"), false},
      {"missing folder", EngineError(OpenDirectoryError{OpenDirectoryError::DoesNotExist{"x"}}), false},
  };
  for (const auto& c : cases) {
    const std::string line = index_folder_failure_line("x.index", c.error);
    EXPECT_TRUE(line.starts_with("skipped index x.index: " + c.error.message() + "\n")) << c.label << ": " << line;
    // This checks both directions: the hint must be there when access is refused and absent
    // otherwise. The newline in front makes it a line of its own after the error.
    EXPECT_EQ(line.ends_with("\n" + hint), c.hinted) << c.label << ": " << line;
  }
}

TEST_F(OpenSearchIndexes, TheIndexIsReadFromTheModulesOwnMapping) {
  // The path names no file: everything must come from the mapping handed over.
  const auto real = write("real.qem", module_with_index(module_index_files(module_index_input({facts(3)}))));
  auto mapping = MappedFile::open(real);
  ASSERT_TRUE(mapping.has_value());
  // The name comes from the path and the content from the mapping, so the expected "elsewhere:3"
  // shows that each was taken from the right place.
  const ModuleIndexSource source{folder_ / "elsewhere.qem", *mapping};
  // The callback itself fails the test, so a report about the path that does not exist cannot go
  // unnoticed.
  auto set = open_search_indexes(std::span(&source, 1), [](std::string_view line) { ADD_FAILURE() << line; });
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(names_of(**set), std::vector<std::string>{"elsewhere:3"});
}

TEST_F(OpenSearchIndexes, PoolSizeAndThreadNames) {
  // These sizes follow the number of modules, the number of cores and a ceiling of 8, whichever is
  // smallest. Two modules get no pool at all, and 0 cores, which the standard library reports when
  // the number is unknown, gives 2 threads.
  EXPECT_EQ(search_pool_size(3, 16), 3u);
  EXPECT_EQ(search_pool_size(20, 16), 8u);
  EXPECT_EQ(search_pool_size(20, 4), 4u);
  EXPECT_EQ(search_pool_size(2, 16), 0u);
  EXPECT_EQ(search_pool_size(5, 0), 2u);

  const auto module = module_with_index(module_index_files(module_index_input({facts(1)})));
  for (const char* name : {"m1.qem", "m2.qem"}) write(name, module);
  auto two = open({"m1.qem", "m2.qem"});
  ASSERT_TRUE(two.has_value());
  // This set stays alive beside the next one but has no threads of its own, so it adds no names to
  // the listing below.
  EXPECT_EQ((*two)->pool(), nullptr);

  write("m3.qem", module);
  auto three = open({"m1.qem", "m2.qem", "m3.qem"});
  ASSERT_TRUE(three.has_value());
  ASSERT_NE((*three)->pool(), nullptr);
  // The expected size is computed from this machine's cores, because the opener's choice depends
  // on them as well.
  const std::size_t threads = search_pool_size(3, std::thread::hardware_concurrency());
  EXPECT_EQ((*three)->pool()->size(), threads);
  std::set<std::string> names;
  // On Linux this folder has one entry for each thread of the process, and the comm file in it
  // holds the thread's name.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.starts_with("search-")) names.insert(name);
  }
  std::set<std::string> expected;
  for (std::size_t i = 0; i < threads; ++i) expected.insert("search-" + std::to_string(i));
  // The names must be numbered from 0 without a gap. Two threads with the same name would merge in
  // the set and leave it too small, and a higher number left over from a larger pool would show as
  // an extra name.
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace tolvaran::testing
