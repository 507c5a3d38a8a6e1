#pragma once
// Small helpers shared by the article rules' families.
#include <optional>
#include <string_view>

#include "tools/wordnet/article_rule.h"

namespace tolvaran::wordnet {

inline std::optional<Article> article_if(bool holds, Article article) {
  return holds ? std::optional<Article>(article) : std::nullopt;
}

inline bool of_several_words(std::string_view word) { return word.find(' ') != std::string_view::npos; }

// Whether the noun names stuff: a substance, a food or a particular drug ("earth", "warfarin").
bool is_stuff(const NounArticles& articles, const NounCase& noun);
// Whether the noun is of a kind always counted: persons and animals.
bool of_a_counted_kind(const NounCase& noun);
// NounArticles::countable, asked once per noun.
bool is_countable(const NounArticles& articles, const NounCase& noun);

}  // namespace tolvaran::wordnet
