// The statements the module writes about the senses of a slice of the real dictionary
// (articles_slice/README.md): the article rules' judged examples and the misses they were cut for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tools/wordnet/article_rules.h"
#include "tools/wordnet/wordnet_files.h"
#include "tools/wordnet/wordnet_module.h"

namespace tolvaran::wordnet {
namespace {

const std::string kArticlesSlice = TOLVARAN_WORDNET_ARTICLES_SLICE_DIR;

std::vector<std::string> read_slice_lines(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const Dictionary& articles_slice() {
  static const Dictionary dictionary = [] {
    auto loaded = load_dictionary(kArticlesSlice + "/dict");
    EXPECT_TRUE(loaded) << loaded.error().message;
    return loaded ? std::move(*loaded) : Dictionary{};
  }();
  return dictionary;
}

// The statements, in module order, of the facts about the listed senses (dict/senses, offsets of
// nouns), written with `rules`.
std::vector<std::string> slice_sense_statements(std::span<const ArticleRule> rules) {
  const Dictionary& dictionary = articles_slice();
  ModuleOptions options;
  options.article_rules = rules;
  const auto made = make_module_description(dictionary, options);
  EXPECT_TRUE(made) << made.error().message;
  if (!made) return {};
  std::set<std::string> names;
  for (const std::string& offset : read_slice_lines(kArticlesSlice + "/dict/senses")) {
    for (std::size_t i = 0; i < dictionary.synsets.size(); ++i) {
      if (dictionary.synsets[i].pos == 'n' && fmt::format("{:08}", dictionary.synsets[i].offset) == offset) {
        names.insert(made->entities.at(i));
      }
    }
  }
  std::vector<std::string> statements;
  for (const writer::FactDescription& fact : made->facts) {
    if (names.contains(fact.subject) || (fact.object && names.contains(*fact.object))) {
      statements.push_back(fact.statement);
    }
  }
  return statements;
}

// With TOLVARAN_REWRITE_SLICE_STATEMENTS set, the statements written become the expected ones:
// after a change to the rules, `git diff` then shows what it changed.
TEST(ArticlesSliceTest, WritesTheExpectedStatements) {
  const std::vector<std::string> written = slice_sense_statements(article_rules());
  if (std::getenv("TOLVARAN_REWRITE_SLICE_STATEMENTS") != nullptr) {
    std::ofstream out(kArticlesSlice + "/statements.txt");
    for (const std::string& statement : written) out << statement << '\n';
  }
  const std::vector<std::string> expected = read_slice_lines(kArticlesSlice + "/statements.txt");
  ASSERT_FALSE(expected.empty());
  // The statements that differ, each once, read better than two long lists.
  std::vector<std::string> missing;
  std::vector<std::string> extra;
  std::ranges::set_difference(std::set(expected.begin(), expected.end()), std::set(written.begin(), written.end()),
                              std::back_inserter(missing));
  std::ranges::set_difference(std::set(written.begin(), written.end()), std::set(expected.begin(), expected.end()),
                              std::back_inserter(extra));
  EXPECT_TRUE(missing.empty() && extra.empty())
      << "expected but not written:\n  " << fmt::format("{}", fmt::join(missing, "\n  "))
      << "\nwritten but not expected:\n  " << fmt::format("{}", fmt::join(extra, "\n  "));
  EXPECT_EQ(written, expected);
}

TEST(ArticlesSliceTest, TheMissesReadRight) {
  const std::vector<std::string> written = slice_sense_statements(article_rules());
  for (const std::string_view statement : {
           "Fieri facias is a kind of writ.",              // a phrase of another language is one writ
           "Swan's down is part of a swan.",                // stuff of an animal, as down is
           "Swan's down is a kind of fabric.",              // the fabric, stuff as its kin are
           "The dura mater is a kind of meninx.",           // "the" as the glosses use it ...
           "The dura mater is a substance in a tentorium.", // ... in every statement
           "A tentorium contains the dura mater.",
       }) {
    EXPECT_NE(std::ranges::find(written, statement), written.end()) << statement;
  }
}

// Each rule of the table decides some statement about the listed senses: leaving it out changes
// what is written.
TEST(ArticlesSliceTest, EveryRuleDecidesSomeStatement) {
  const std::vector<std::string> all = slice_sense_statements(article_rules());
  for (const ArticleRule& rule : article_rules()) {
    const std::vector<ArticleRule> without = article_rules_without(rule.name);
    EXPECT_NE(slice_sense_statements(without), all) << rule.name << " decides nothing in the slice";
  }
}

}  // namespace
}  // namespace tolvaran::wordnet
