#pragma once
// The article rules of fields and regions: the one thing of its kind where it is spoken of ("the
// sun", "the ionosphere", "the summer solstice"), a stated theory or law, a layer of the earth.
#include "tools/wordnet/article_rule.h"

namespace tolvaran::wordnet {

extern const ArticleRule kOneOfAKindRule;
extern const ArticleRule kOnlyAfterTheRule;
extern const ArticleRule kPhraseAfterTheRule;
extern const ArticleRule kKinTakeTheRule;
extern const ArticleRule kStatedLawRule;
extern const ArticleRule kLayerOfTheEarthRule;

}  // namespace tolvaran::wordnet
