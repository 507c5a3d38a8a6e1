#pragma once
// One rule of the article a noun takes (noun_articles.h): what it looks at and what it answers.
// The rules stand in one ordered table (article_rules.h); the first that answers tells.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::wordnet {

// kUntold and kUntoldMass: nothing tells the noun's count or article; a sentence names it as a
// term where it can, and else counts it (kUntold) or leaves it bare (kUntoldMass, also a name's).
enum class Article : std::uint8_t { kIndefinite, kNone, kDefinite, kUntold, kUntoldMass };

class NounArticles;

// The noun a rule reads, with what most rules look at first.
struct NounCase {
  const Synset& sense;
  std::size_t synset;  // the index of `sense` in the dictionary
  std::string_view word;
  std::vector<std::string> definition;  // definition_words(sense)
  // A capitalised word read as a name: neither a kind of person ("a Canadian") nor a trade name
  // for a kind of counted thing ("a Loafer").
  bool name = false;
  // Whether the noun is countable (NounArticles::countable), found by the first rule that asks.
  mutable std::optional<bool> countable = std::nullopt;
};

struct ArticleRule {
  std::string_view name;    // how the rule is asked for, to leave it out (snake case)
  std::string_view reason;  // one line: why the article follows, with an example
  // The article, or nothing where the rule does not apply.
  std::optional<Article> (*decide)(const NounArticles& articles, const NounCase& noun);
};

}  // namespace tolvaran::wordnet
