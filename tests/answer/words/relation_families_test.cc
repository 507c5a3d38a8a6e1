/*
 * Pins down which relation names belong to the benefit, harm, composition and taxonomy families,
 * and which names suit a question's intent. Benefit and harm are matched by prefix, composition
 * and taxonomy by whole name, and a name may belong to more than one family. The last test builds
 * small question profiles and checks the decision that combines intent, the remedy flag and the
 * number of subject phrases.
 */
#include "src/answer/facts/relation_families.h"
#include "src/answer/scoring/intent_relations.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {
namespace {

// Each prefix is tried alone, lengthened and one letter short. The short form fails only while no
// other prefix of the same family begins it: were "USE" added to the benefit family, the shortened
// "USES" would be accepted and this test would fail. INCREASE stands in both lists, which matters
// for remedy questions below.
TEST(RelationFamilies, PrefixFamiliesMatchEveryListedPrefixAndLongerNames) {
  const std::vector<std::string_view> benefit = {
      "PREVENT",  "DECREASE",   "INCREASE",     "INHIBIT",        "ALLEVIATE",       "TREAT",     "CURE",   "PROTECT",
      "MITIGATE", "IMPROVE",    "RESTORE",      "SUPPORT",        "REGULATE",        "USED_FOR",  "USES",   "ENABLE",
      "AFFECT",   "COUNTERACT", "PRESERVE",     "CONTROL",        "CLEAN",           "SYNERGIZE", "TARGET", "NO_EFFECT",
      "FAILS_TO", "NOT_",       "INSUFFICIENT", "LACKS_EVIDENCE", "HAS_APPLICATION", "APPLIES_TO"};
  const std::vector<std::string_view> harm = {"CAUSE",     "TRIGGER",  "AGGRAVATE",  "DAMAGE", "DISRUPT", "ANTAGONIZE",
                                              "INTERACTS", "INCREASE", "ACCUMULATE", "EXCEED", "DEPLETE"};
  for (std::string_view prefix : benefit) {
    EXPECT_TRUE(is_benefit_relation(prefix)) << prefix;
    EXPECT_TRUE(is_benefit_relation(std::string(prefix) + "S_CONDITION")) << prefix;
    EXPECT_FALSE(is_benefit_relation(prefix.substr(0, prefix.size() - 1))) << prefix;
  }
  for (std::string_view prefix : harm) {
    EXPECT_TRUE(is_harm_relation(prefix)) << prefix;
    EXPECT_TRUE(is_harm_relation(std::string(prefix) + "S")) << prefix;
    EXPECT_FALSE(is_harm_relation(prefix.substr(0, prefix.size() - 1))) << prefix;
  }
}

// Both a longer and a shorter name must be refused, so PART_OF_X and PART_O belong to neither
// family. PART_OF, HAS_PART, PRODUCED_BY and DERIVED_FROM are in both lists.
TEST(RelationFamilies, ExactFamiliesMatchWholeNamesOnly) {
  const std::vector<std::string_view> composition = {"CONTAINS",    "PROVIDES",    "HAS_PART",     "PRODUCES",
                                                     "LACKS",       "PART_OF",     "SOURCE_OF",    "LACKED_BY",
                                                     "PROVIDED_BY", "PRODUCED_BY", "CONTAINED_IN", "DERIVED_FROM"};
  const std::vector<std::string_view> taxonomy = {
      "IS_A",         "TYPE_OF",       "PART_OF",       "HAS_TYPE",     "HAS_PART",     "MEASURES",
      "BELONGS_TO",   "HAS_MEMBER",    "SIMILAR_TO",    "LOCATED_IN",   "QUANTIFIES",   "HAS_SUBTYPE",
      "INSTANCE_OF",  "LOCATION_OF",   "PRODUCED_BY",   "MEASURED_BY",  "HAS_INSTANCE", "DIFFERS_FROM",
      "DERIVED_FROM", "EQUIVALENT_TO", "COMBINES_WITH", "QUANTIFIED_AS"};
  for (std::string_view name : composition) {
    EXPECT_TRUE(is_composition_relation(name)) << name;
    EXPECT_FALSE(is_composition_relation(std::string(name) + "_X")) << name;
    EXPECT_FALSE(is_composition_relation(name.substr(0, name.size() - 1))) << name;
  }
  for (std::string_view name : taxonomy) {
    EXPECT_TRUE(is_taxonomy_relation(name)) << name;
    EXPECT_FALSE(is_taxonomy_relation(std::string(name) + "_X")) << name;
    EXPECT_FALSE(is_taxonomy_relation(name.substr(0, name.size() - 1))) << name;
  }
  // Only the four shared names belong to both exact families.
  EXPECT_FALSE(is_taxonomy_relation("CONTAINS"));
  EXPECT_FALSE(is_composition_relation("IS_A"));
}

// Names have to arrive in upper case and without outer spaces, as the tests do not normalise them.
// The trailing space in "PART_OF " exercises the exact families, since a prefix match looks only
// at the start of a name.
TEST(RelationFamilies, TestsAreCaseSensitiveAndUntrimmed) {
  // "CAUS" is shorter than every harm prefix.
  for (std::string_view name : {"causes", "Causes", " CAUSES", "treats", "part_of", "PART_OF ", "", "CAUS"}) {
    EXPECT_FALSE(is_benefit_relation(name) || is_harm_relation(name) || is_composition_relation(name) ||
                 is_taxonomy_relation(name))
        << '"' << name << '"';
  }
}

// The leftover phrase at index 0 keeps the total different from the number of subject phrases.
// With one subject there are two phrases, and with none there is still one, so code that counted
// all phrases instead of those marked is_subject would get the remedy cases below wrong.
QuestionProfile profile_with(QuestionIntent intent, bool seeks_remedy, int subject_phrases) {
  QuestionProfile profile;
  profile.intent = intent;
  profile.seeks_remedy = seeks_remedy;
  profile.phrases.resize(1 + subject_phrases);  // a leftover word, then the subject phrases
  for (int i = 1; i <= subject_phrases; ++i) profile.phrases[i].is_subject = true;
  return profile;
}

// Each row fixes one decision, and neighbouring rows usually differ in a single field, which shows
// what the decision turns on.
TEST(RelationFitsIntent, DecidesByIntent) {
  using enum QuestionIntent;
  struct Case {
    std::string_view name;
    QuestionIntent intent;
    bool seeks_remedy;
    int subject_phrases;
    bool fits;
  };
  // Effect questions take benefit and harm names, but a remedy question with exactly one subject
  // refuses harms. INCREASES is then refused although it is also a benefit prefix, while
  // NO_EFFECT, a benefit only, still fits. Cause is narrower than Risk: TRIGGERED_BY fits both,
  // DAMAGES only Risk. Source and Definition both take PART_OF by whole name, and Definition also
  // takes HAS_PROPERTY, which is not in the taxonomy list above. The names tried with General and
  // Amount do not fit.
  const Case cases[] = {
      {"CAUSES", Cause, false, 1, true},
      {"CAUSES", Risk, false, 1, true},
      {"CAUSES", Effect, false, 1, true},
      {"CAUSES", Effect, true, 1, false},  // remedy question: harms do not answer it
      {"CAUSES", Effect, true, 2, true},   // remedy flag needs exactly one subject phrase
      {"CAUSES", Effect, true, 0, true},
      {"INCREASES", Effect, false, 1, true},
      {"INCREASES", Effect, true, 1, false},  // also a harm prefix
      {"PREVENTS_CONDITION", Effect, true, 1, true},
      {"NO_EFFECT", Effect, false, 1, true},
      {"NO_EFFECT", Effect, true, 1, true},
      {"CONTAINS", Effect, false, 1, false},
      {"CONTAINS", Effect, true, 1, false},
      {"PART_OF", Source, false, 1, true},
      {"PART_OF", Definition, false, 1, true},
      {"PART_OF_WHOLE", Source, false, 1, false},
      {"PART_OF_WHOLE", Definition, false, 1, false},
      {"HAS_PROPERTY", Definition, false, 1, true},
      {"HAS_PROPERTY_OF", Definition, false, 1, false},
      {"HAS_PROPERTY", Source, false, 1, false},
      {"CAUS", Risk, false, 1, false},
      {"CAUS", Cause, false, 1, false},
      {"TRIGGERED_BY", Cause, false, 1, true},
      {"TRIGGERED_BY", Risk, false, 1, true},
      {"DAMAGES", Cause, false, 1, false},  // harm, but not a cause prefix
      {"DAMAGES", Risk, false, 1, true},
      {"TREATS", Risk, false, 1, false},
      {"causes", Cause, false, 1, false},
      {"causes", Effect, false, 1, false},
      {"is_a", Definition, false, 1, false},
      {"CAUSES", General, false, 1, false},
      {"TREATS", General, false, 1, false},
      {"IS_A", Amount, false, 1, false},
      {"CONTAINS", Amount, false, 1, false},
  };
  for (const Case& c : cases) {
    const QuestionProfile profile = profile_with(c.intent, c.seeks_remedy, c.subject_phrases);
    // The intent is cast to int because a scoped enum has no stream output of its own, so a
    // failure shows the enumerator's number rather than its name.
    EXPECT_EQ(relation_fits_intent(profile, c.name), c.fits)
        << c.name << " intent " << static_cast<int>(c.intent) << " remedy " << c.seeks_remedy << " subjects "
        << c.subject_phrases;
  }
}

}  // namespace
}  // namespace tolvaran
