/*
 * Three rules for nouns that are not countable, each asking through is_countable so that the
 * answer is worked out once per noun. The last asks nothing more, so it holds wherever either of
 * the others does; tried before them, it would hide the kUntoldMass answer.
 */
#include "tools/wordnet/stuff_rules.h"

#include "tools/wordnet/noun_articles.h"
#include "tools/wordnet/noun_definition.h"
#include "tools/wordnet/rule_answers.h"

namespace tolvaran::wordnet {

// For a noun of several words own() counts the whole phrase, so one the glosses never use is bare
// here however common its last word is.
const ArticleRule kMassByDefinitionRule{
    "mass_by_definition",
    "a mass noun defined as an activity or a field, by a plural or a mass noun, or never used, is bare",
    [](const NounArticles& articles, const NounCase& noun) {
      // "the process of ...", "the branch of ...", "electromagnetic radiation that ...".
      return article_if(!is_countable(articles, noun) &&
                            (names_uncounted(noun.definition) || articles.defined_as_uncounted(noun.sense) ||
                             articles.uses().own(noun.word).all == 0),
                        Article::kNone);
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
