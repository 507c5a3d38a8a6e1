#include "tools/wordnet/stuff_rules.h"

#include "tools/wordnet/noun_articles.h"
#include "tools/wordnet/rule_answers.h"

namespace tolvaran::wordnet {

const ArticleRule kMassByDefinitionRule{
    "mass_by_definition",
    "a mass noun defined by a plural or a mass noun, or never used, is bare: \"electromagnetic radiation\"",
    [](const NounArticles& articles, const NounCase& noun) {
      return article_if(!is_countable(articles, noun) && (articles.defined_as_uncounted(noun.sense) ||
                                                          articles.uses().own(noun.word).all == 0),
                        Article::kNone);
    }};

const ArticleRule kMassByAnotherSenseRule{
    "mass_by_another_sense", "bare uses may be another sense's: \"rubbing\" the copy, used bare as the act is",
    [](const NounArticles& articles, const NounCase& noun) {
      return article_if(!is_countable(articles, noun) && articles.misread_by_another_sense(noun.sense, noun.word, false),
                        Article::kUntoldMass);
    }};

const ArticleRule kBareByFewUsesRule{
    "bare_by_few_uses", "a few bare uses of a noun of several words tell nothing sure: \"from control tower\"",
    [](const NounArticles& articles, const NounCase& noun) {
      return article_if(!is_countable(articles, noun) && articles.bare_by_few_uses(noun.sense, noun.word),
                        Article::kUntoldMass);
    }};

const ArticleRule kMassNounRule{
    "mass_noun", "a mass noun is bare: \"information\", \"cotton\"",
    [](const NounArticles& articles, const NounCase& noun) {
      return article_if(!is_countable(articles, noun), Article::kNone);
    }};

}  // namespace tolvaran::wordnet
