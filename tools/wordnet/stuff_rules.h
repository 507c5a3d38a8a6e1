#pragma once
// The article rules of stuff, the mass nouns (NounArticles::countable): bare, or left to be named
// as a term where their uses may be another sense's.
#include "tools/wordnet/article_rule.h"

namespace tolvaran::wordnet {

extern const ArticleRule kMassByDefinitionRule;
extern const ArticleRule kMassByAnotherSenseRule;
extern const ArticleRule kBareByFewUsesRule;
extern const ArticleRule kMassNounRule;

}  // namespace tolvaran::wordnet
