/*
 * Sorts nouns by their lexicographer file, with drugs added to stuff by synset, and keeps the
 * costlier countable answer with the noun.
 */
#include "tools/wordnet/rule_answers.h"

#include "tools/wordnet/lexicographer_files.h"
#include "tools/wordnet/noun_articles.h"

namespace tolvaran::wordnet {

bool is_stuff(const NounArticles& articles, const NounCase& noun) {
  return noun.sense.lex_file == kNounSubstance || noun.sense.lex_file == kNounFood ||
         articles.drugs().contains(noun.synset);
}

bool of_a_counted_kind(const NounCase& noun) {
  return noun.sense.lex_file == kNounPerson || noun.sense.lex_file == kNounAnimal;
}

bool is_countable(const NounArticles& articles, const NounCase& noun) {
  // An empty optional means not asked yet, so a NounCase must keep its synset and word once
  // filled.
  if (!noun.countable) noun.countable = articles.countable(noun.synset, noun.word, 0);
  return *noun.countable;
}

}  // namespace tolvaran::wordnet
