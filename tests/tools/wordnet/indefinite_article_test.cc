/*
 * Checks the choice of "a" or "an" against a table of words, many of whose first letters mislead
 * about their first sound.
 */
#include "tools/wordnet/indefinite_article.h"

#include <gtest/gtest.h>

namespace tolvaran::wordnet {
namespace {

TEST(IndefiniteArticle, FollowsTheSoundTheWordStartsWith) {
  // The prefix "uni" alone can't decide: "unicorn" takes "a" but "uninsured" takes "an". A letter
  // standing alone goes by its spoken name, so "X ray" takes "an" and "U-boat" takes "a". The
  // empty word gets "a".
  const struct {
    const char* word;
    const char* article;
  } cases[] = {
      {"dog", "a"},        {"apple", "an"},       {"egg", "an"},         {"umbrella", "an"},
      {"unicorn", "a"},    {"universe", "a"},     {"uniform", "a"},      {"union", "a"},
      {"user", "a"},       {"utensil", "a"},      {"euphemism", "a"},    {"one-liner", "a"},
      {"uninsured", "an"}, {"unimportance", "an"}, {"usher", "an"},      {"urn", "an"},
      {"hour", "an"},      {"honesty", "an"},     {"heir", "an"},        {"house", "a"},
      {"Unicorn", "a"},    {"", "a"},
      {"X ray", "an"},     {"H-bomb", "an"},      {"U-boat", "a"},       {"T-shirt", "a"},
      {"A-line", "an"},    {"x", "an"},
      {"uvea", "a"},       {"usage", "a"},        {"Ugandan", "a"},      {"utopia", "a"},
      {"uxor", "an"},      {"Uzbek", "an"},      {"Uniat", "a"},        {"uniaxial", "a"},       {"unusual", "an"},     {"udder", "an"},
  };
  for (const auto& c : cases) EXPECT_EQ(indefinite_article(c.word), c.article) << c.word;
}

}  // namespace
}  // namespace tolvaran::wordnet
