#include "tools/wordnet/article_rules.h"

#include <array>

#include "tools/wordnet/activity_rules.h"
#include "tools/wordnet/counting_rules.h"
#include "tools/wordnet/name_rules.h"
#include "tools/wordnet/region_rules.h"
#include "tools/wordnet/stuff_rules.h"

namespace tolvaran::wordnet {

std::span<const ArticleRule> article_rules() {
  // The order is the rules' precedence: the forms that tell first, then the names, the "the" of
  // one thing of its kind, stuff, and last what the uses tell of a counted noun.
  static const auto rules = std::to_array<ArticleRule>({
      kOwnArticleRule,
      kScientificNameRule,
      kShareRule,
      kPeopleByAdjectiveRule,
      kEponymRule,
      kNumberedGroupRule,
      kListedWithTheRule,
      kNameUsedWithTheRule,
      kClassNamesTakeTheRule,
      kNameHeadedByPluralRule,
      kNameOfYRule,
      kNamedBodyRule,
      kUntoldNameRule,
      kProperNameRule,
      kBinomialRule,
      kPluralInFormRule,
      kOneOfAKindRule,
      kOnlyAfterTheRule,
      kPhraseAfterTheRule,
      kKinTakeTheRule,
      kStatedLawRule,
      kMassByDefinitionRule,
      kMassByAnotherSenseRule,
      kBareByFewUsesRule,
      kMassNounRule,
      kLayerOfTheEarthRule,
      kUntoldCountRule,
      kCountedByExamplesRule,
      kBareAsOftenAsCountedRule,
      kCountedByAnotherSenseRule,
  });
  return rules;
}

std::vector<ArticleRule> article_rules_without(std::string_view name) {
  std::vector<ArticleRule> rules;
  for (const ArticleRule& rule : article_rules()) {
    if (rule.name != name) rules.push_back(rule);
  }
  return rules;
}

}  // namespace tolvaran::wordnet
