#pragma once
// The article rules of names: scientific names, eponyms, proper names and the "the" of the names
// that take it ("the Alps", "the Star of David", "the Air Combat Command").
#include "tools/wordnet/article_rule.h"

namespace tolvaran::wordnet {

extern const ArticleRule kOwnArticleRule;
extern const ArticleRule kScientificNameRule;
extern const ArticleRule kPeopleByAdjectiveRule;
extern const ArticleRule kEponymRule;
extern const ArticleRule kNumberedGroupRule;
extern const ArticleRule kListedWithTheRule;
extern const ArticleRule kNameUsedWithTheRule;
extern const ArticleRule kClassNamesTakeTheRule;
extern const ArticleRule kNameHeadedByPluralRule;
extern const ArticleRule kNameOfYRule;
extern const ArticleRule kNamedBodyRule;
extern const ArticleRule kUntoldNameRule;
extern const ArticleRule kProperNameRule;
extern const ArticleRule kBinomialRule;

}  // namespace tolvaran::wordnet
