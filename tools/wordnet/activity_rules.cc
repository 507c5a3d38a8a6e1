#include "tools/wordnet/activity_rules.h"

#include "tools/wordnet/noun_definition.h"
#include "tools/wordnet/rule_answers.h"

namespace tolvaran::wordnet {

const ArticleRule kDefinedAsActivityRule{
    "defined_as_activity",
    "a mass noun defined as an activity, a field or a condition is bare: \"roentgenography\", \"the process of ...\"",
    [](const NounArticles& articles, const NounCase& noun) {
      return article_if(names_uncounted(noun.definition) && !is_countable(articles, noun), Article::kNone);
    }};

}  // namespace tolvaran::wordnet
