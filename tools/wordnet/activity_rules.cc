/*
 * Holds three article rules that answer "untold" when a noun's recorded uses are poor evidence for
 * the sense at hand. Each is a plain function without state that reads the noun's use counts or
 * asks NounArticles, and gives no article when its condition fails, so the next rule in the table
 * is tried.
 */
#include "tools/wordnet/activity_rules.h"

#include "tools/wordnet/noun_articles.h"
#include "tools/wordnet/rule_answers.h"

namespace tolvaran::wordnet {

const ArticleRule kMassByAnotherSenseRule{
    "mass_by_another_sense", "bare uses may be another sense's: \"rubbing\" the copy, used bare as the act is",
    [](const NounArticles& articles, const NounCase& noun) {
      // Countable nouns stop at the first test. The final argument is false here, for bare uses,
      // and true in kCountedByAnotherSenseRule, for counted ones.
      return article_if(
          !is_countable(articles, noun) && articles.misread_by_another_sense(noun.sense, noun.word, false),
          Article::kUntoldMass);
    }};

const ArticleRule kBareAsOftenAsCountedRule{
    "bare_as_often_as_counted",
    "uses that count a noun less often than they leave it bare tell nothing: \"avoidance\" (1 counted, 4 bare)",
    [](const NounArticles& articles, const NounCase& noun) {
      // Where the file's nouns are clearly counted, they tell.
      const NounUses own = articles.uses().own(noun.word);
      // The comparison is strict: 1 counted and 4 bare qualifies, 2 and 2 does not, and neither
      // does a noun that is never counted.
      return article_if(own.counted > 0 && own.bare > own.counted && !articles.file_reads(noun.sense, true),
                        Article::kUntold);
    }};

const ArticleRule kCountedByAnotherSenseRule{
    "counted_by_another_sense",
    "uses that count a noun may count another sense of its word: \"resistance\" the group action",
    [](const NounArticles& articles, const NounCase& noun) {
      // Without a counted use there is nothing to misread, so the rule passes the noun on.
      return article_if(articles.uses().own(noun.word).counted > 0 &&
                            articles.misread_by_another_sense(noun.sense, noun.word, true),
                        Article::kUntold);
    }};

}  // namespace tolvaran::wordnet
