// Widening question words with the variants that the module indexes hold.
#include "src/search/query_terms.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "src/search/open_search_indexes.h"
#include "src/search/word_variants.h"
#include "tests/search/module_index_files.h"
#include "tests/search/scripted_module_index.h"
#include "tests/support/temp_folder.h"

namespace tolvaran::testing {
namespace {

using Words = std::vector<std::string>;

// Writes small module indexes to the test's temp folder and opens them through
// open_search_indexes, so expand_query_terms runs on index files and not on a scripted backend.
// The cache test at the end needs no files and uses ScriptedModuleIndex.
class QueryTerms : public TempFolderTest {
 protected:
  // Each module is a list of segments, each segment a list of statements (one document each).
  std::unique_ptr<SearchIndexSet> open_modules(const std::vector<std::vector<std::vector<std::string>>>& modules) {
    std::vector<ModuleIndexSource> sources;
    for (std::size_t m = 0; m < modules.size(); ++m) {
      std::vector<std::vector<IndexedFact>> segments;
      for (const auto& statements : modules[m]) {
        auto& facts = segments.emplace_back();
        for (const std::string& statement : statements) {
          IndexedFact& fact = facts.emplace_back();
          fact.statement = statement;
        }
      }
      // Each module gets its own file, m0.qem, m1.qem and so on, so a later module does not
      // overwrite an earlier one.
      const auto name = "m" + std::to_string(m) + ".qem";
      sources.push_back({write(name, module_with_index(module_index_files(module_index_input(segments)))), nullptr});
    }
    // Each line passed to this callback fails the test, so the indexes must open without reporting
    // anything.
    auto set = open_search_indexes(sources, [](std::string_view line) { ADD_FAILURE() << line; });
    EXPECT_TRUE(set.has_value());
    // Null when opening failed; callers check it before they dereference the set.
    return set ? std::move(*set) : nullptr;
  }
};

TEST_F(QueryTerms, VariantsRankBySummedDocumentsAcrossModulesAndSegments) {
  // ginger: the word itself, never among its variants. gingers: 1 + 3 documents over two
  // modules beat gingered's 3 in one; gingerbread is no variant.
  auto set = open_modules({
      {{"gingers and ginger", "ginger"}, {"gingered tea", "gingered", "gingered rice"}},
      {{"gingers", "gingers again", "gingerbread gingers"}},
  });
  ASSERT_TRUE(set);
  EXPECT_EQ(expand_query_terms(*set, "ginger"), (Words{"ginger", "gingers", "gingered"}));
  // Equal sums in byte order; words that are not widened stay alone.
  auto tied = open_modules({{{"walked walking walks"}}});
  // All three forms stand in the single document, so each sums to 1 and only the bytes decide:
  // after "walk" come 'e', 'i' and 's'.
  EXPECT_EQ(expand_query_terms(*tied, "walk"), (Words{"walk", "walked", "walking", "walks"}));
  for (const char* alone : {"tea", "b12x", "caf\xc3\xa9s", "flies"}) {
    EXPECT_EQ(expand_query_terms(*tied, alone), Words{alone}) << alone;
  }
}

TEST_F(QueryTerms, StemEndingInIShortensThePrefix) {
  // "flies" stems to "fli"; without its "i" the stem shares only "fl" with the word.
  auto set = open_modules({{{"flied flies fly"}}});
  // The rule accepts this pair, so the missing variant below comes from the prefix that is
  // scanned, not from is_word_variant.
  ASSERT_TRUE(is_word_variant("flies", "flied"));
  EXPECT_EQ(expand_query_terms(*set, "flies"), Words{"flies"});
}

TEST_F(QueryTerms, AtMost23VariantsTheMostCommonFirst) {
  const std::string word = "connect";
  const std::vector<std::string> endings = {
      "s", "ed", "ing", "ion", "ions", "ive", "ively", "iveness", "ivity", "or", "ors", "er", "ers", "edly", "ings",
      "ional", "ivities", "ivenesses", "ives", "ionless", "edness", "able", "ably", "ibility", "ment", "ments", "ness",
      "ful", "ism", "ist", "ists", "ize", "ized", "izes", "ance", "ances", "ence", "ant", "ants", "ent", "ents"};
  std::vector<std::string> variants;
  for (const std::string& ending : endings) {
    const std::string term = word + ending;
    // The length bound drops one ending of this list, "ivenesses" with 9 bytes; the others stay if
    // is_word_variant accepts them.
    if (term.size() <= word.size() + 8 && is_word_variant(word, term)) variants.push_back(term);
  }
  // With 24 or more variants at least one has to fall to the limit of 23; with fewer the test
  // would pass without reaching it.
  ASSERT_GE(variants.size(), 24u) << "the rule accepts too few forms for this test";
  variants.resize(30 < variants.size() ? 30 : variants.size());
  // Variant i is in i + 1 documents.
  std::vector<std::string> statements(variants.size());
  for (std::size_t i = 0; i < variants.size(); ++i) {
    // Document doc collects the variants whose index is at least doc: variant 0 stands in document
    // 0 only, variant 5 in documents 0 to 5. No two variants share a document count, so the
    // expected order never depends on ties.
    for (std::size_t doc = 0; doc <= i; ++doc) statements[doc] += variants[i] + " ";
  }
  auto set = open_modules({{statements}});
  Words expected = {word};
  // Walks back from the most frequent variant. With 30 variants these are indexes 29 down to 7,
  // and 0 to 6 are cut.
  for (std::size_t i = 0; i < 23; ++i) expected.push_back(variants[variants.size() - 1 - i]);
  EXPECT_EQ(expand_query_terms(*set, word), expected);
}

TEST_F(QueryTerms, AtMost20000TermsOfOneSegmentAreExamined) {
  // Fillers sort between "walk" and "walked" and are no variants of "walk".
  const auto fillers = [](std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
      std::string filler = "walka";
      // Writes i as four base-26 letters, lowest digit first: 27 gives "bbaa", so the filler is
      // "walkabbaa". Four letters allow 456976 values, so all 20000 fillers differ, which matters
      // because the limit counts distinct terms and not occurrences.
      for (std::size_t v = i, k = 0; k < 4; ++k, v /= 26) filler.push_back(static_cast<char>('a' + v % 26));
      text += filler + " ";
    }
    return text;
  };
  // The fillers use up the first segment's allowance and "walked" would be term 20001. "walking"
  // is still found because the second segment has an allowance of its own.
  auto capped = open_modules({{{fillers(20000) + "walked"}, {"walking"}}});
  EXPECT_EQ(expand_query_terms(*capped, "walk"), (Words{"walk", "walking"}));
  // One filler fewer makes "walked" the 20000th term, the last one examined.
  auto within = open_modules({{{fillers(19999) + "walked"}, {"walking"}}});
  EXPECT_EQ(expand_query_terms(*within, "walk"), (Words{"walk", "walked", "walking"}));
}

TEST(QueryTermCache, StoredListsAreReusedAndTheCacheEmptiesWhenFull) {
  auto scans = std::make_shared<int>(0);
  class Counting : public ScriptedModuleIndex {
   public:
    // The counter is shared because the set takes ownership of the index, while the test still has
    // to read the count. The null hits function makes search return nothing; only the terms matter
    // here.
    explicit Counting(std::shared_ptr<int> count)
        : ScriptedModuleIndex(nullptr, Segments{{{"gingers", 2}, {"Gingers", 5}}}), count_(std::move(count)) {}
    void scan_statement_terms(std::string_view lower, std::string_view upper, std::size_t per_segment,
                              const StatementTermVisitor& visit) const override {
      ++*count_;
      ScriptedModuleIndex::scan_statement_terms(lower, upper, per_segment, visit);
    }

   private:
    std::shared_ptr<int> count_;
  };
  std::vector<ModuleSearchIndex> indexes = {{"m", 1, std::make_shared<Counting>(scans)}};
  const SearchIndexSet set(std::move(indexes));

  EXPECT_EQ(expand_query_terms(set, "ginger"), (Words{"ginger", "gingers"}));
  EXPECT_EQ(expand_query_terms(set, "ginger"), (Words{"ginger", "gingers"}));
  EXPECT_EQ(*scans, 1);
  // Matching keeps case: "Ginger" finds "Gingers" but not "gingers", so the two spellings need
  // separate cache entries and a second scan.
  EXPECT_EQ(expand_query_terms(set, "Ginger"), (Words{"Ginger", "Gingers"}));  // another word for the cache
  EXPECT_EQ(*scans, 2);
  EXPECT_EQ(expand_query_terms(set, "tea"), Words{"tea"});  // not widened, still stored
  EXPECT_EQ(*scans, 2);
  EXPECT_EQ(set.cached_words(), 3u);

  // Adds w3 to w8191 to the three stored words. The digit keeps these words from being widened, so
  // filling the cache leaves the scan count at 2.
  for (std::size_t i = set.cached_words(); i < SearchIndexSet::kVariantCacheWords; ++i) {
    expand_query_terms(set, "w" + std::to_string(i));
  }
  EXPECT_EQ(set.cached_words(), 8192u);
  EXPECT_EQ(expand_query_terms(set, "ginger"), (Words{"ginger", "gingers"}));  // still stored
  EXPECT_EQ(*scans, 2);
  // A new word arriving at a full cache drops all 8192 entries, then is stored itself, which
  // leaves a size of 1.
  expand_query_terms(set, "another");
  EXPECT_EQ(set.cached_words(), 1u);
}

}  // namespace
}  // namespace tolvaran::testing
