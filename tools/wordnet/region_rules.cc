#include "tools/wordnet/region_rules.h"

#include <algorithm>
#include <array>

#include "base/text/ascii.h"
#include "tools/wordnet/lexicographer_files.h"
#include "tools/wordnet/noun_articles.h"
#include "tools/wordnet/noun_definition.h"
#include "tools/wordnet/rule_answers.h"

namespace tolvaran::wordnet {
namespace {

// A word the glosses use only after "the" takes it on this many uses.
constexpr std::uint32_t kAllDefiniteUses = 3;
// Heads of the names of one stated theory or law.
constexpr auto kStatedLaws = std::to_array<std::string_view>({"theory", "hypothesis", "principle", "law"});

// Whether the glosses' "the" may tell of the noun: a common noun, not stuff ("earth" stays bare)
// nor a person or an animal.
bool may_be_one_of_a_kind(const NounArticles& articles, const NounCase& noun) {
  return !is_capitalised(noun.word) && !is_stuff(articles, noun) && !of_a_counted_kind(noun);
}

// Of an artifact, a plant or an attribute the glosses speak of the one at hand ("the front door"
// of a house, "the water level"), which tells nothing of the word.
bool of_the_one_at_hand(const NounCase& noun) {
  const std::uint32_t file = noun.sense.lex_file;
  return file == kNounArtifact || file == kNounPlant || file == kNounAttribute;
}

// A noun of several words, neither defined as one nor ever counted, that the glosses' "the" may
// tell of.
bool phrase_read_by_the(const NounArticles& articles, const NounCase& noun) {
  return of_several_words(noun.word) && may_be_one_of_a_kind(articles, noun) && !of_the_one_at_hand(noun) &&
         !starts_counted(noun.definition) && articles.uses().own(noun.word).counted == 0;
}

}  // namespace

const ArticleRule kOneOfAKindRule{
    "one_of_a_kind",
    "a noun the glosses use mostly after \"the\" and never count takes it: \"the sun\", \"the cervix\"",
    [](const NounArticles& articles, const NounCase& noun) {
      const NounUses uses = articles.uses().of(noun.word);
      if (!may_be_one_of_a_kind(articles, noun) || !articles.seldom_counted(noun.word, uses) ||
          std::uint64_t{uses.definite} * 2 < uses.all) {
        return std::optional<Article>();
      }
      // But for one its definition counts: "a uterus".
      return std::optional<Article>(starts_counted(noun.definition) ? Article::kIndefinite : Article::kDefinite);
    }};

const ArticleRule kOnlyAfterTheRule{
    "only_after_the",
    "a word the glosses use only after \"the\" takes it on a few uses: \"the ionosphere\", \"the offing\"",
    [](const NounArticles& articles, const NounCase& noun) {
      // Not a part of the body ("the scapula" of a skeleton).
      const NounUses uses = articles.uses().of(noun.word);
      return article_if(!of_several_words(noun.word) && may_be_one_of_a_kind(articles, noun) &&
                            !of_the_one_at_hand(noun) && noun.sense.lex_file != kNounBody &&
                            uses.all >= kAllDefiniteUses && uses.definite == uses.all &&
                            !starts_counted(noun.definition),
                        Article::kDefinite);
    }};

const ArticleRule kPhraseAfterTheRule{
    "phrase_after_the",
    "a noun of several words the glosses use mostly after \"the\" takes it: \"the summer solstice\"",
    [](const NounArticles& articles, const NounCase& noun) {
      const NounUses own = articles.uses().own(noun.word);
      return article_if(phrase_read_by_the(articles, noun) && own.definite >= kTellingPhraseUses &&
                            own.definite * 2 > own.all,
                        Article::kDefinite);
    }};

const ArticleRule kKinTakeTheRule{
    "kin_take_the", "a noun of several words used too little to tell reads as its kin: \"the eastern hemisphere\"",
    [](const NounArticles& articles, const NounCase& noun) {
      const NounUses own = articles.uses().own(noun.word);
      return article_if(phrase_read_by_the(articles, noun) && own.definite * 2 >= own.all &&
                            own.all < kTellingPhraseUses * 2 && articles.kin_take_the(noun.sense),
                        Article::kDefinite);
    }};

const ArticleRule kStatedLawRule{
    "stated_law",
    "a theory or law defined as the one it is takes \"the\": \"the wave theory\", \"the law of gravitation\"",
    [](const NounArticles&, const NounCase& noun) {
      const std::string head = ascii_lowered(head_word(noun.word));
      const std::vector<std::string>& definition = noun.definition;
      return article_if(of_several_words(noun.word) && !is_capitalised(noun.word) && definition.size() >= 2 &&
                            definition[0] == "the" && definition[1] == head &&
                            std::ranges::find(kStatedLaws, head) != kStatedLaws.end(),
                        Article::kDefinite);
    }};

const ArticleRule kLayerOfTheEarthRule{
    "layer_of_the_earth", "a layer or region of the one earth takes \"the\": \"the asthenosphere\", \"the crust\"",
    [](const NounArticles& articles, const NounCase& noun) {
      return article_if(!is_capitalised(noun.word) && !of_several_words(noun.word) &&
                            articles.layer_of_the_earth(noun.sense, 0),
                        Article::kDefinite);
    }};

}  // namespace tolvaran::wordnet
