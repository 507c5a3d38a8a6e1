/*
 * Builds, in memory, the description of one small herbal module. The fact helper fills in a source
 * for each entry, the named constants supply the statements that matter most, and herbs_module()
 * puts them together with the relations, sources and groups. Facts point at sources by position
 * and groups point at facts by position, so the order of both lists is part of the data. Nothing
 * is written to disk here: KnowledgeBaseTest::load() takes such descriptions, builds them and
 * loads the result.
 */
#pragma once
// A herbal module with cautions, remedies and statement groups, as the demo module holds them:
// the module that questions about risks and remedies are asked of.
#include <cstdint>
#include <string>
#include <utility>

#include "tests/answer/support/knowledge_base_fixture.h"

namespace tolvaran::testing {

// Differs from stated_fact() in its default: leaving out the source cites source 0, where
// stated_fact() would cite none.
inline writer::FactDescription fact(std::string subject, std::string relation, std::string object,
                                    std::string statement, std::uint32_t source = 0) {
  return stated_fact(std::move(subject), std::move(relation), std::move(object), std::move(statement), source);
}

// The three cautions are the statements of the INTERACTS_WITH warfarin facts. None of them uses
// the word "interacts", and the ginger one speaks of blood thinning where the other two say
// "bleeding", so a search for "bleeding" in the texts finds two of the three.
inline constexpr const char* kGarlicCaution =
    "Garlic supplements can increase the effect of warfarin and the risk of bleeding.";
inline constexpr const char* kGingerCaution = "Large amounts of ginger may add to the blood thinning effect of warfarin.";
inline constexpr const char* kTurmericCaution =
    "Turmeric supplements may raise the risk of bleeding in people who take warfarin.";
// Statement of fact 0, which is also listed second in the nausea group.
inline constexpr const char* kGingerInPregnancy = "Ginger may ease nausea and vomiting in early pregnancy.";
inline constexpr const char* kIronMember = "Too little iron leads to anemia, with tiredness and pale skin.";

// The entity and alias lists stay empty, so entity names appear only as subjects and objects of
// the facts. Each relation used by a fact is listed with the wording that expresses it.
inline writer::ModuleDescription herbs_module() {
  writer::ModuleDescription description = module_description(
      "herbs", {}, {},
      {{"TREATS_CONDITION", {"treats", "helps with"}}, {"DECREASES", {"may reduce"}}, {"IS_A", {"is a"}},
       {"INTERACTS_WITH", {"interacts with"}}, {"DEFICIENCY_CAUSES", {"deficiency causes"}}});
  // Facts cite these by position, counted from 0: the warfarin cautions cite 2, the interactions
  // guide. Inserting or reordering a source means renumbering the facts.
  description.sources = {{"Ginger review", "https://example.org/ginger"},
                         {"Herb monographs", "https://example.com/herbs"},
                         {"Interactions guide", "https://example.org/interactions"},
                         {"Mineral fact sheet", "https://example.net/minerals"}};
  description.facts = {
      fact("ginger", "TREATS_CONDITION", "nausea", kGingerInPregnancy, 0),
      fact("ginger", "TREATS_CONDITION", "nausea",
           "Ginger root has long been used to settle nausea after surgery and during travel.", 1),
      fact("ginger", "TREATS_CONDITION", "indigestion",
           "Ginger can help with indigestion by speeding up the emptying of the stomach.", 1),
      fact("ginger", "DECREASES", "inflammation",
           "Ginger may reduce markers of inflammation in people with arthritis.", 1),
      fact("ginger", "INTERACTS_WITH", "warfarin", kGingerCaution, 2),
      fact("turmeric", "DECREASES", "inflammation", "Turmeric may reduce inflammation and joint pain.", 1),
      fact("turmeric", "INTERACTS_WITH", "warfarin", kTurmericCaution, 2),
      fact("garlic", "DECREASES", "common cold",
           "Garlic supplements may lower the number of colds caught in winter.", 1),
      fact("garlic", "INTERACTS_WITH", "warfarin", kGarlicCaution, 2),
      fact("chamomile", "TREATS_CONDITION", "insomnia", "Chamomile tea before bed may improve sleep quality.", 1),
      fact("chamomile", "DECREASES", "anxiety", "Chamomile extract may reduce mild anxiety.", 1),
      fact("chamomile", "IS_A", "herb", "Chamomile is a herb with small daisy like flowers.", 1),
      fact("iron", "DEFICIENCY_CAUSES", "anemia", kIronMember, 3),
      fact("iron", "TREATS_CONDITION", "anemia", "Iron supplements treat iron deficiency anemia.", 3),
      fact("zinc", "DECREASES", "common cold", "Zinc lozenges taken early may shorten a cold.", 3),
  };
  // Members are positions in the fact list above: 1 and 0 are the two ginger and nausea facts, 13
  // and 12 the iron treatment and iron deficiency facts. A fact inserted before position 13 shifts
  // these numbers without any compile error.
  description.groups = {{"Ginger can ease nausea.", {1, 0}},
                        {"Iron deficiency causes anemia and iron supplements treat it.", {13, 12}}};
  description.index_facts = true;
  return description;
}

}  // namespace tolvaran::testing
