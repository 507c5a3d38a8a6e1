#include "tools/wordnet/name_rules.h"

#include <algorithm>

#include "base/text/ascii.h"
#include "tools/wordnet/lexicographer_files.h"
#include "tools/wordnet/noun_articles.h"
#include "tools/wordnet/noun_definition.h"
#include "tools/wordnet/rule_answers.h"
#include "tools/wordnet/word_uses.h"

namespace tolvaran::wordnet {
namespace {

// What tells whether a name takes "the", in the order it is asked: the glosses' uses of the name,
// else the names of its class, else its form.
struct NameClues {
  bool proper = false;  // its last word is capitalised too ("Line of Control")
  // A name of one thing: a capitalised word before a common noun names a kind ("a California
  // poppy", "a Canadian province") unless nothing is of that kind ("the Beaufort scale").
  bool one_of_its_kind = false;
  std::optional<bool> by_uses;   // NameUses, but for a people's name read as its language
  std::optional<bool> by_class;  // asked only where neither uses nor form tell
  // Named by a plural ("the Seven Wonders of the Ancient World"), or a group named by one
  // plural of a noun ("the Shakers"), however defined; not one defined as one thing.
  bool plural_head = false;
  // "X of Y" whose head is a common noun names the one X of Y ("the Star of David"); not a person
  // ("Joan of Arc"), nor one defined as one of its broader kind ("a Master of Arts").
  bool one_of_y = false;
  // A group named by capitalised words ending in a common noun ("the Air Combat Command"); not
  // two names joined ("Laurel and Hardy"), nor one ending in a name ("Shuha Shinto").
  bool named_body = false;

  // Whether nothing but the name's form tells.
  bool told_by_form() const { return !by_uses && !by_class; }
};

NameClues name_clues(const NounArticles& articles, const NounCase& noun) {
  const Synset& sense = noun.sense;
  const std::string_view word = noun.word;
  const WordUses& uses = articles.uses();
  NameClues clues;
  clues.proper = is_capitalised(last_word(word));
  clues.one_of_its_kind = clues.proper || (sense.lex_file != kNounPlant && sense.lex_file != kNounAnimal &&
                                           !has_pointer(sense, "~") && !has_pointer(sense, "~i"));
  if (!clues.one_of_its_kind) return clues;
  // The uses of a people's name are the people's ("the Esselen", "the Tajik"), not its language's.
  const bool peoples_name =
      sense.lex_file != kNounPerson && sense.lex_file != kNounGroup && articles.is_people(word);
  if (!peoples_name) clues.by_uses = articles.names().takes_the(word, sense.lex_file == kNounPerson);
  // The head of "X of Y" is X's last word ("Wonders").
  const std::string head = ascii_lowered(head_word(word));
  clues.plural_head = clues.proper && ((of_several_words(word) && !starts_counted(noun.definition) &&
                                        uses.is_plural_form(head)) ||
                                       articles.group_of_one_plural(sense, word));
  clues.one_of_y = clues.proper && word.find(" of ") != std::string_view::npos && sense.lex_file != kNounPerson &&
                   uses.is_noun(head) && !articles.defined_as_one_of_its_kind(sense, noun.definition);
  // A class's names, mostly of one word ("Agincourt", a battle), tell nothing of "X of Y" ("the
  // Battle of the Ardennes Bulge"), but for a place, named after its class as the others are
  // ("Port of Spain", a capital, as "Lhasa").
  if (!clues.by_uses && !clues.plural_head && (!clues.one_of_y || sense.lex_file == kNounLocation)) {
    clues.by_class = articles.class_takes_the(sense);
  }
  const std::string_view last = last_word(word);
  clues.named_body = clues.proper && sense.lex_file == kNounGroup && of_several_words(word) &&
                     uses.is_noun(ascii_lowered(last)) && !articles.is_capitalised_noun(last) &&
                     (word.find(" and ") == std::string_view::npos || word.find(" of ") != std::string_view::npos);
  return clues;
}

std::optional<Article> definite_if(bool holds) { return article_if(holds, Article::kDefinite); }

std::optional<Article> none_if(bool holds) { return article_if(holds, Article::kNone); }

// Whether the name is one of its kind whose form alone tells its "the" (NameClues).
template <bool NameClues::*form>
std::optional<Article> name_by_form(const NounArticles& articles, const NounCase& noun) {
  if (!noun.name) return std::nullopt;
  const NameClues clues = name_clues(articles, noun);
  return definite_if(clues.one_of_its_kind && clues.told_by_form() && clues.*form);
}

}  // namespace

const ArticleRule kOwnArticleRule{
    "own_article", "a word that carries its article takes no other: \"the halt\", \"the devil\"",
    [](const NounArticles&, const NounCase& noun) {
      return none_if(ascii_lowered(noun.word).starts_with(kOwnArticle));
    }};

const ArticleRule kScientificNameRule{
    "scientific_name", "a scientific name is bare: \"Phyllostomus hastatus\", \"genus Monstera\", \"Diomedeidae\"",
    [](const NounArticles& articles, const NounCase& noun) { return none_if(articles.is_scientific_name(noun.word)); }};

const ArticleRule kPeopleByAdjectiveRule{
    "people_by_adjective",
    "an adjective that names the people it describes takes \"the\": \"the brave\" (but \"a class\")",
    [](const NounArticles& articles, const NounCase& noun) {
      return definite_if(articles.is_adjective(ascii_lowered(noun.word)) && names_people(noun.definition));
    }};

const ArticleRule kEponymRule{
    "eponym", "an eponym of a state, law, method or measure is a name: \"Hodgkin's disease\", \"Avogadro's law\"",
    [](const NounArticles&, const NounCase& noun) {
      // Not a thing counted one by one: "an Adam's apple", "a Bewick's swan".
      return none_if(is_eponym(noun.word) && !counted_one_by_one(noun.sense.lex_file));
    }};

const ArticleRule kNumberedGroupRule{
    "numbered_group", "a named group of persons defined by its number takes \"the\": \"the Pleiades\"",
    [](const NounArticles&, const NounCase& noun) {
      return definite_if(is_capitalised(noun.word) && noun.sense.lex_file == kNounPerson && !noun.definition.empty() &&
                         is_number(noun.definition[0]));
    }};

const ArticleRule kListedWithTheRule{
    "listed_with_the", "a name its sense also lists with \"the\" takes it: \"Alps\", \"the Alps\"",
    [](const NounArticles&, const NounCase& noun) {
      const std::string_view word = noun.word;
      return definite_if(noun.name && is_capitalised(last_word(word)) &&
                         std::ranges::any_of(noun.sense.words, [&](const std::string& other) {
                           return other.size() == kOwnArticle.size() + word.size() &&
                                  ascii_lowered(other).starts_with(kOwnArticle) && other.ends_with(word);
                         }));
    }};

const ArticleRule kNameUsedWithTheRule{
    "name_used_with_the",
    "a name the glosses use after \"the\" takes it: \"the Federal Reserve System\", \"the Beaufort scale\"",
    [](const NounArticles& articles, const NounCase& noun) {
      if (!noun.name) return std::optional<Article>();
      return definite_if(name_clues(articles, noun).by_uses == true);
    }};

const ArticleRule kClassNamesTakeTheRule{
    "class_names_take_the",
    "a name never used takes \"the\" where its class's names do: \"the Zambezi\", as \"the Nile\"",
    [](const NounArticles& articles, const NounCase& noun) {
      if (!noun.name) return std::optional<Article>();
      return definite_if(name_clues(articles, noun).by_class == true);
    }};

const ArticleRule kNameHeadedByPluralRule{
    "name_headed_by_plural", "a name headed by a plural, told by nothing else, takes \"the\": \"the Shakers\"",
    name_by_form<&NameClues::plural_head>};

const ArticleRule kNameOfYRule{
    "name_x_of_y", "a name \"X of Y\" whose head is a common noun names the one X of Y: \"the Star of David\"",
    name_by_form<&NameClues::one_of_y>};

const ArticleRule kNamedBodyRule{
    "named_body",
    "a group named by capitalised words ending in a common noun takes \"the\": \"the Air Combat Command\"",
    name_by_form<&NameClues::named_body>};

const ArticleRule kUntoldNameRule{
    "untold_name",
    "a name never used ending in a common noun, of no place or person, may take \"the\" or not: \"Teapot Dome\"",
    [](const NounArticles& articles, const NounCase& noun) {
      if (!noun.name) return std::optional<Article>();
      const NameClues clues = name_clues(articles, noun);
      const std::string_view word = noun.word;
      const std::uint32_t file = noun.sense.lex_file;
      // Places are mostly named without it, as their class's names are ("Park Avenue").
      const bool untold = clues.one_of_its_kind && clues.proper && !clues.by_uses && of_several_words(word) &&
                          file != kNounLocation && file != kNounPerson && articles.uses().own(word).all == 0 &&
                          articles.uses().is_noun(ascii_lowered(head_word(word))) &&
                          !articles.is_capitalised_noun(head_word(word)) &&
                          !articles.defined_as_one_of_its_kind(noun.sense, noun.definition);
      return article_if(untold, Article::kUntoldMass);
    }};

const ArticleRule kProperNameRule{
    "proper_name", "a proper name is bare: \"Canberra\", \"Line of Control\"",
    [](const NounArticles&, const NounCase& noun) {
      return none_if(noun.name && is_capitalised(last_word(noun.word)));
    }};

const ArticleRule kBinomialRule{
    "binomial",
    "a binomial whose second word is no noun is bare: \"Sarcoscypha coccinea\" (not \"a Rhodesian ridgeback\")",
    [](const NounArticles& articles, const NounCase& noun) {
      const std::string last = ascii_lowered(last_word(noun.word));
      return none_if(noun.name && of_several_words(noun.word) && !articles.uses().is_noun(last) &&
                     !articles.is_adjective(ascii_lowered(first_word(noun.word))) &&
                     !articles.uses().is_plural_form(last));
    }};

}  // namespace tolvaran::wordnet
