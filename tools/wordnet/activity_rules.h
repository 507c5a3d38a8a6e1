#pragma once
// The article rules of activities, fields and conditions: a noun defined as one ("the process
// of", "the branch of", "the state of") is never counted.
#include "tools/wordnet/article_rule.h"

namespace tolvaran::wordnet {

extern const ArticleRule kDefinedAsActivityRule;

}  // namespace tolvaran::wordnet
