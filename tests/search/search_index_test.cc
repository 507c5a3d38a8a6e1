// One keyword search in one module index: the clauses and their scores, required entries,
// relation clauses, the module's best N and the fact ids read back.
#include "src/search/search_index.h"

#include <gtest/gtest.h>

#include "src/search/module_search.h"
#include "src/search/open_search_indexes.h"
#include "tests/search/module_index_files.h"
#include "tests/support/temp_folder.h"

namespace tolvaran::testing {
namespace {

class SearchIndex : public TempFolderTest {
 protected:
  // Writes one module, each inner list becoming a segment, and opens it. The file name is fixed,
  // so a second call in the same test would overwrite the first module; its stem "m" is the module
  // name that hits carry.
  std::unique_ptr<SearchIndexSet> open_module(const std::vector<std::vector<IndexedFact>>& segments) {
    const auto path = write("m.qem", module_with_index(module_index_files(module_index_input(segments))));
    const ModuleIndexSource source{path, nullptr};
    // The span covers the one local source, which outlives the call. Any reported line fails the
    // test.
    auto set = open_search_indexes(std::span(&source, 1), [](std::string_view line) { ADD_FAILURE() << line; });
    EXPECT_TRUE(set.has_value());
    return set ? std::move(*set) : nullptr;
  }
  static std::vector<SearchHit> search(const SearchIndexSet& set, const SearchRequest& request) {
    return search_all_modules(set, request);
  }
};

// Only the fields a test names are filled; the others stay empty, so a word can be placed in the
// statement, subject or object alone.
IndexedFact fact(std::string statement, std::uint64_t id, std::string subject = "", std::string object = "",
                 std::string relation = "") {
  IndexedFact f;
  f.statement = std::move(statement);
  f.fact_id = id;
  f.subject = std::move(subject);
  f.object = std::move(object);
  f.relation = std::move(relation);
  return f;
}

// The outer list holds words that must all match, each inner list the alternatives for one word:
// {{"cat", "cats"}, {"sat"}} means (cat or cats) and sat. A phrase_field of 1 rewards a match in
// the subject and 0 one in the object; the default 2 earns neither bonus.
SearchEntry entry(std::vector<std::vector<std::string>> words, bool required = false, std::uint8_t phrase_field = 2) {
  SearchEntry e;
  e.words = std::move(words);
  e.required = required;
  e.phrase_field = phrase_field;
  return e;
}

TEST_F(SearchIndex, EntryPhraseAndStatementScores) {
  auto set = open_module({{fact("a cat sat", 10), fact("nothing here", 11, "cats"), fact("dogs only", 12, "", "cats")}});
  ASSERT_TRUE(set);
  SearchRequest request;
  // One word with two alternatives. Each fact holds one of them in a different field, so all three
  // match and the scores show what each field adds.
  request.entries = {entry({{"cat", "cats"}})};
  auto hits = search(*set, request);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].module, "m");
  EXPECT_EQ(hits[0].fact_id, 10u);  // 10 plus 0.05 x its statement score
  EXPECT_GT(hits[0].score, 10.0f);
  EXPECT_LT(hits[0].score, 11.0f);
  EXPECT_EQ(hits[1].fact_id, 11u);  // subject only: the constant alone; ties by document
  EXPECT_EQ(hits[1].score, 10.0f);
  EXPECT_EQ(hits[2].fact_id, 12u);
  EXPECT_EQ(hits[2].score, 10.0f);

  request.entries = {entry({{"cat", "cats"}}, false, 1)};  // subject phrase bonus
  hits = search(*set, request);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].fact_id, 11u);
  // The constant 10 plus a subject bonus of 2. Fact 10 gets no bonus and stays below 11, so the
  // order changes.
  EXPECT_EQ(hits[0].score, 12.0f);
  request.entries = {entry({{"cat", "cats"}}, false, 0)};  // object phrase bonus
  EXPECT_EQ(search(*set, request)[0].fact_id, 12u);

  // The weight scales the constant as well: 10 x 0.5 = 5, plus a statement part that stays below
  // 1.
  request.entries[0].weight = 0.5f;
  request.entries[0].words = {{"cat", "cats"}, {"sat"}};  // every word must match
  hits = search(*set, request);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].fact_id, 10u);
  EXPECT_GT(hits[0].score, 5.0f);
  EXPECT_LT(hits[0].score, 6.0f);
}

TEST_F(SearchIndex, RequiredEntriesAndRelationClauses) {
  auto set = open_module({{fact("ginger eases nausea", 1, "ginger", "nausea", "TREATS"),
                           fact("tea soothes", 2, "tea", "", "SOOTHES"), fact("smoke causes cough", 3, "", "", "CAUSES")}});
  ASSERT_TRUE(set);
  SearchRequest request;
  request.entries = {entry({{"ginger"}}, true, 1), entry({{"tea"}})};
  auto hits = search(*set, request);
  ASSERT_EQ(hits.size(), 1u);  // tea matches only the entry that is not required
  EXPECT_EQ(hits[0].fact_id, 1u);

  // No fact holds "zebra", so the two hits and their scores come from the relation clauses alone:
  // 5 for the relation text, 3 for a relation name.
  request.entries = {entry({{"zebra"}})};
  request.relation_names = {"SOOTHES"};
  request.relation_text = "causes";
  hits = search(*set, request);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].fact_id, 3u);  // the upper-cased relation text
  EXPECT_EQ(hits[0].score, 5.0f);
  EXPECT_EQ(hits[1].fact_id, 2u);  // one relation name
  EXPECT_EQ(hits[1].score, 3.0f);

  request.entries.clear();  // relation clauses alone find nothing
  EXPECT_TRUE(search(*set, request).empty());
  // An entry whose only word has no alternatives matches nothing, and the relation clauses still
  // set in the request add no hits either.
  request.entries = {entry({{}})};
  EXPECT_TRUE(search(*set, request).empty());
}

TEST_F(SearchIndex, BestNOverSegmentsAndDocumentsWithoutAFactId) {
  std::vector<std::vector<IndexedFact>> segments(3);
  std::uint64_t id = 0;
  for (auto& segment : segments) {
    // Ids run on over the segments, 0 to 998. Each segment holds 166 of the short statements, 498
    // in all, so the best 250 must be picked from many equal scores across segments.
    for (int i = 0; i < 333; ++i, ++id) segment.push_back(fact(i % 2 ? "herb" : "herb herb herb tea", id));
  }
  auto set = open_module(segments);
  ASSERT_TRUE(set);
  SearchRequest request;
  request.entries = {entry({{"herb"}})};
  request.limit = 250;
  const auto hits = search(*set, request);
  ASSERT_EQ(hits.size(), 250u);
  for (std::size_t i = 1; i < hits.size(); ++i) {
    // Neighbours must be in strict order: falling score, then rising fact id. This also rules out
    // a fact returned twice in a row.
    EXPECT_TRUE(hits[i - 1].score > hits[i].score ||
                (hits[i - 1].score == hits[i].score && hits[i - 1].fact_id < hits[i].fact_id))
        << i;
  }
  // Term frequencies count as 1, so the shorter statement scores higher.
  EXPECT_EQ(hits[0].fact_id, 1u);
  EXPECT_EQ(hits[1].fact_id, 3u);

  // Documents of a segment without fact ids are never hits; the other segment's are.
  orvalin::kit::IndexInput input = module_index_input({{fact("herb", 5)}, {}});
  // Adds the document directly, with a statement and no fact id. It contains the searched word, so
  // only the missing id can keep it out of the hits.
  input.segments[1].documents.emplace_back().add_text(kStatementField, "herb herb");
  const auto path = write("n.qem", module_with_index(module_index_files(input)));
  const ModuleIndexSource source{path, nullptr};
  auto partial = open_search_indexes(std::span(&source, 1), [](std::string_view line) { ADD_FAILURE() << line; });
  ASSERT_TRUE(partial.has_value());
  const auto found = search(**partial, request);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].fact_id, 5u);
}

}  // namespace
}  // namespace tolvaran::testing
