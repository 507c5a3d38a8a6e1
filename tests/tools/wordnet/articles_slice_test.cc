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

// The expected statements that `written` lacks.
std::vector<std::string> missing_from(const std::vector<std::string>& written) {
  const std::set<std::string> have(written.begin(), written.end());
  std::vector<std::string> missing;
  for (const std::string& statement : read_slice_lines(kArticlesSlice + "/statements.txt")) {
    if (!have.contains(statement)) missing.push_back(statement);
  }
  return missing;
}

// statements.txt holds those of the statements written about the listed senses that the module of
// the whole database writes too: the slice lacks some evidence of the whole, and what it then
// reads otherwise is no statement to keep. With TOLVARAN_REWRITE_SLICE_STATEMENTS naming a file of
// the whole module's statements (wordnet-statements), the test writes it anew.
TEST(ArticlesSliceTest, WritesTheStatementsOfTheWholeModule) {
  const std::vector<std::string> written = slice_sense_statements(article_rules());
  if (const char* whole = std::getenv("TOLVARAN_REWRITE_SLICE_STATEMENTS")) {
    const std::vector<std::string> lines = read_slice_lines(whole);
    const std::set<std::string> real(lines.begin(), lines.end());
    std::ofstream out(kArticlesSlice + "/statements.txt");
    for (const std::string& statement : written) {
      if (real.contains(statement)) out << statement << '\n';
    }
  }
  ASSERT_FALSE(read_slice_lines(kArticlesSlice + "/statements.txt").empty());
  const std::vector<std::string> missing = missing_from(written);
  EXPECT_TRUE(missing.empty()) << "not written:\n  " << fmt::format("{}", fmt::join(missing, "\n  "));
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

// Each rule of the table decides some of the expected statements: leaving it out loses one.
TEST(ArticlesSliceTest, EveryRuleDecidesSomeStatement) {
  for (const ArticleRule& rule : article_rules()) {
    const std::vector<ArticleRule> without = article_rules_without(rule.name);
    EXPECT_FALSE(missing_from(slice_sense_statements(without)).empty()) << rule.name << " decides nothing in the slice";
  }
}

}  // namespace
}  // namespace tolvaran::wordnet
