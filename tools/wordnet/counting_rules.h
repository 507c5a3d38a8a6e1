#pragma once
// The article rules of counting: nouns plural in form or named by a number of parts, and counted
// nouns whose uses tell too little to count them in a sentence, which are named as terms.
#include "tools/wordnet/article_rule.h"

namespace tolvaran::wordnet {

extern const ArticleRule kShareRule;
extern const ArticleRule kPluralInFormRule;
extern const ArticleRule kUntoldCountRule;
extern const ArticleRule kCountedByExamplesRule;
extern const ArticleRule kBareAsOftenAsCountedRule;
extern const ArticleRule kCountedByAnotherSenseRule;

}  // namespace tolvaran::wordnet
