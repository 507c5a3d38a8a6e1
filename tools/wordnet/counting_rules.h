#pragma once
// The article rules of counting: nouns plural in form or named by a number of parts, counted nouns
// whose uses tell too little to count them in a sentence (named as terms), and those their own
// examples count.
#include "tools/wordnet/article_rule.h"

namespace tolvaran::wordnet {

extern const ArticleRule kShareRule;
extern const ArticleRule kPluralInFormRule;
extern const ArticleRule kUntoldCountRule;
extern const ArticleRule kCountedByExamplesRule;

}  // namespace tolvaran::wordnet
