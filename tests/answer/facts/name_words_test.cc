// The per-question cache of entity names: keyed by module and entity id, read once, with the
// words that scoring uses.
#include "src/answer/scoring/name_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/modules/tokenizer.h"
#include "tests/answer/facts/fact_fixture.h"

namespace tolvaran::testing {
namespace {

class NameWordsCacheTest : public FactModulesTest {};

TEST_F(NameWordsCacheTest, EachModuleKeepsItsOwnNames) {
  // The same entity ids name different entities in the two modules.
  load({fact_module("first", {fact("Garlic Cloves", "LOWERS", "blood pressure", "Garlic cloves lower it.")}),
        fact_module("second", {fact("ginger root", "EASES", "the nausea", "Ginger root eases nausea.")})});
  std::vector<QuestionPhrase> phrases(2);
  phrases[0].words = {"garlic"};
  phrases[1].words = {"nausea"};
  const PhraseTermIndex index(phrases);
  NameWordsCache cache(index);

  const std::uint32_t subject = built_[0].entity_ids.at("Garlic Cloves");
  ASSERT_EQ(built_[1].entity_ids.at("ginger root"), subject);
  const NameWords& garlic = cache.look_up(*kb_.modules[0], 0, subject);
  const NameWords& ginger = cache.look_up(*kb_.modules[1], 1, subject);
  EXPECT_EQ(garlic.name, "Garlic Cloves");
  EXPECT_EQ(garlic.tokens, (std::vector<std::string>{"garlic", "cloves"}));
  EXPECT_EQ(garlic.stems, (std::vector<std::string>{"clove", "garlic"}));
  ASSERT_EQ(garlic.slots.size(), 2u);
  EXPECT_TRUE(garlic.slots[0] && garlic.slots[0]->matches_slot(index.slot(0, 0)));
  EXPECT_FALSE(garlic.slots[1]);
  EXPECT_EQ(ginger.name, "ginger root");

  const NameWords& nausea = cache.look_up(*kb_.modules[1], 1, built_[1].entity_ids.at("the nausea"));
  EXPECT_EQ(nausea.stems, (std::vector<std::string>{"nausea"}));  // stopwords left out
  EXPECT_TRUE(nausea.slots[1] && nausea.slots[1]->matches_slot(index.slot(1, 0)));

  // A second look-up gives the entry read the first time; no entity gives an empty one.
  EXPECT_EQ(&cache.look_up(*kb_.modules[0], 0, subject), &garlic);
  const NameWords& none = cache.look_up(*kb_.modules[0], 0, qem::kNoEntity);
  EXPECT_TRUE(none.name.empty() && none.tokens.empty() && none.stems.empty());
}

}  // namespace
}  // namespace tolvaran::testing
