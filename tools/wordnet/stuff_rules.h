#pragma once
// The article rules of stuff, the mass nouns (NounArticles::countable): bare, or left to be named
// as a term where a few bare uses of a noun of several words are all that tells.
#include "tools/wordnet/article_rule.h"

namespace tolvaran::wordnet {

extern const ArticleRule kMassByDefinitionRule;
extern const ArticleRule kBareByFewUsesRule;
extern const ArticleRule kMassNounRule;

}  // namespace tolvaran::wordnet
