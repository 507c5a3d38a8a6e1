/*
 * Holds four article rules that turn on whether and how a noun is counted. Two look for shares and
 * plural forms and answer that no article is used; the other two weigh the noun's uses, answering
 * "untold" or the indefinite article. Each answers one fixed article or passes the noun on. In the
 * rule table untold_count stands before counted_by_examples, so the examples are consulted only
 * for nouns it let through.
 */
#include "tools/wordnet/counting_rules.h"

#include "tools/wordnet/gloss_text.h"
#include "tools/wordnet/lexicographer_files.h"
#include "tools/wordnet/noun_articles.h"
#include "tools/wordnet/noun_definition.h"
#include "tools/wordnet/rule_answers.h"

namespace tolvaran::wordnet {

const ArticleRule kShareRule{
    "share", "a share named by its number of parts is bare: \"one-fifth\", \"fifty percent\"",
    [](const NounArticles&, const NounCase& noun) {
      // The file test comes first, so a word that looks like a share but is filed outside
      // quantities is left to the other rules.
      return article_if(noun.sense.lex_file == kNounQuantity && names_a_share(noun.word), Article::kNone);
    }};

const ArticleRule kPluralInFormRule{
    "plural_in_form", "a noun plural in form is bare: \"peanuts\", \"crocodile tears\", \"bifocals\"",
    [](const NounArticles& articles, const NounCase& noun) {
      return article_if(articles.plural_in_form(noun.synset, noun.word), Article::kNone);
    }};

const ArticleRule kUntoldCountRule{
    "untold_count", "a counted noun whose uses tell nothing of it is named as a term: \"driftage\", \"couscous\"",
    [](const NounArticles& articles, const NounCase& noun) {
      return article_if(articles.untold(noun.synset, noun.word, noun.definition), Article::kUntold);
    }};

const ArticleRule kCountedByExamplesRule{
    "counted_by_examples", "a noun its own examples count is counted: \"they had a fierce wrestle\"",
    [](const NounArticles& articles, const NounCase& noun) {
      // Only the gloss from its first quotation mark on is searched, so words of the definition
      // cannot count the noun; a gloss without examples gives empty text.
      return article_if(articles.uses().counted_in(gloss_examples(noun.sense.gloss), noun.word), Article::kIndefinite);
    }};

}  // namespace tolvaran::wordnet
