#pragma once
// The article rules of acts and the like, whose word the glosses often use in another sense:
// where the uses may be another sense's, or leave the word bare as often as they count it, they
// tell nothing sure and the noun is named as a term ("A kind of rejection is called
// "avoidance"", "A kind of group action is called "resistance"").
#include "tools/wordnet/article_rule.h"

namespace tolvaran::wordnet {

extern const ArticleRule kMassByAnotherSenseRule;
extern const ArticleRule kBareAsOftenAsCountedRule;
extern const ArticleRule kCountedByAnotherSenseRule;

}  // namespace tolvaran::wordnet
