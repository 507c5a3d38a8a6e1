// wordnet-statements [<wordnet-dict-folder>] [--without <article-rule>]
// Prints the statement of every fact that wordnet-build would write for the WordNet database
// files, one a line in module order, so that a change to the sentence rules can be read as a
// diff of two runs; --without leaves one article rule out of the table (article_rules.h) to
// show what it decides.
#include <cstdio>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "tools/wordnet/article_rules.h"
#include "tools/wordnet/wordnet_files.h"
#include "tools/wordnet/wordnet_module.h"

int main(int argc, char** argv) {
  using namespace tolvaran;
  std::filesystem::path folder(wordnet::kDefaultDictFolder);
  std::vector<wordnet::ArticleRule> rules(wordnet::article_rules().begin(), wordnet::article_rules().end());
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--without" && i + 1 < argc) {
      const std::size_t before = rules.size();
      std::erase_if(rules, [&](const wordnet::ArticleRule& rule) { return rule.name == argv[i + 1]; });
      usage |= rules.size() == before;
      ++i;
    } else if (!argument.starts_with('-') && i == 1) {
      folder = argument;
    } else {
      usage = true;
    }
  }
  if (usage) {
    fmt::print(stderr, "usage: wordnet-statements [<wordnet-dict-folder>] [--without <article-rule>]...\nrules:");
    for (const wordnet::ArticleRule& rule : wordnet::article_rules()) fmt::print(stderr, " {}", rule.name);
    fmt::print(stderr, "\n");
    return 2;
  }
  auto dictionary = wordnet::load_dictionary(folder);
  if (!dictionary) {
    fmt::print(stderr, "wordnet-statements: {}\n", dictionary.error().message);
    return 1;
  }
  wordnet::ModuleOptions options;
  options.article_rules = rules;
  auto description = wordnet::make_module_description(*dictionary, options);
  if (!description) {
    fmt::print(stderr, "wordnet-statements: {}\n", description.error().message);
    return 1;
  }
  for (const writer::FactDescription& fact : description->facts) fmt::print("{}\n", fact.statement);
  return 0;
}
