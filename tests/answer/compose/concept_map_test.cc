// The concept map: tallying the answer's facts, filling thin branches from the modules, and
// topping up with neighbour expansion, each entity drawn once and each link read from its topic;
// the facts read around one entity.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/text/ascii.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/map/concept_links.h"
#include "src/answer/map/concept_map.h"
#include "src/answer/facts/entity_facts.h"
#include "src/answer/map/neighbour_expansion.h"
#include "tests/answer/compose/compose_fixture.h"

namespace tolvaran::testing {
namespace {

using Leaves = std::vector<ConceptLeaf>;
using Branches = std::vector<ConceptBranch>;

class ConceptMapTest : public KnowledgeBaseTest {};

// Turmeric treats arthritis twice and arthritis causes turmeric once; a fact without a relation
// joins turmeric to pepper.
TEST_F(ConceptMapTest, ArthritisExampleComesFromNeighbourExpansionAlone) {
  auto description = module_description("herbs", {}, {}, {{"TREATS", {}}, {"CAUSES", {}}});
  add_facts(description, "turmeric", "TREATS", "arthritis", 2);
  add_facts(description, "arthritis", "CAUSES", "turmeric");
  add_facts(description, "turmeric", std::nullopt, "pepper");
  const KnowledgeBase base = load({description});

  const Branches expected = {
      branch("arthritis", 3, {{"TREATS ->", "arthritis", 2}, {"CAUSES <-", "arthritis", 1}}),
      branch("pepper", 1, {{" ->", "pepper", 1}}),
  };
  EXPECT_EQ(expand_neighbors(base, "turmeric"), expected);
  EXPECT_TRUE(expand_neighbors(base, "quinoa").empty());

  // Without answer facts, or with facts that only restate the subject, the topics are the
  // expansion's; their labels name the topic itself again and are not drawn, and the module
  // knows nothing else of them. The centre keeps its letter case.
  const std::vector<SupportingFact> only_subject = {answer_fact("Turmeric", "IS_A", " turmeric ")};
  for (const auto& facts : {std::vector<SupportingFact>{}, only_subject}) {
    const ConceptMap map = build_concept_map(base, "Turmeric", facts);
    EXPECT_EQ(map.center, "Turmeric");
    EXPECT_EQ(map.branches, (Branches{branch("arthritis", 3), branch("pepper", 1)}));
  }
  EXPECT_EQ(build_concept_map(base, "quinoa", {}), (ConceptMap{"quinoa", {}}));
}

// Both "turmeric" and "Turmeric" are the subject; each branch gets its links from the module,
// leaving out facts with the subject, each read from the branch ("ginger TREATS arthritis" is
// "TREATS <-" under arthritis); the top-up adds neighbours not already present.
TEST_F(ConceptMapTest, TurmericExampleFillsBranchesFromModulesAndTopsUp) {
  auto description = module_description("herbs", {}, {}, {{"TREATS", {}}, {"CAUSES", {}}, {"CONTAINS", {}}});
  add_facts(description, "turmeric", "TREATS", "arthritis");
  add_facts(description, "ginger", "TREATS", "arthritis", 2);
  add_facts(description, "arthritis", "CAUSES", "joint pain");
  add_facts(description, "turmeric", "CONTAINS", "curcumin");
  add_facts(description, "curcumin", "TREATS", "inflammation");
  add_facts(description, "turmeric", "TREATS", "Arthritis");
  add_facts(description, "turmeric", std::nullopt, "black pepper");
  const KnowledgeBase base = load({description});

  const std::vector<SupportingFact> facts = {answer_fact("turmeric", "TREATS", "arthritis"),
                                             answer_fact("Turmeric", "CONTAINS", "curcumin")};
  const ConceptMap expected{
      "Turmeric",
      {
          branch("arthritis", 1, {{"TREATS <-", "ginger", 2}, {"CAUSES", "joint pain", 1}}),
          branch("curcumin", 1, {{"TREATS", "inflammation", 1}}),
          // From the expansion: "Arthritis" and "arthritis" are one entity to the top-up.
          branch("black pepper", 1),
      }};
  EXPECT_EQ(build_concept_map(base, "Turmeric", facts), expected);
}

// Trimming, letter case (names that differ only in it are one topic, shown as first seen), the
// subject at either end, blank ends, and a fact joining a text to itself (it names the text but
// draws no link to itself); no module is loaded. Every entity named is a topic, so no link
// between two of them is drawn as a leaf.
TEST_F(ConceptMapTest, AnswerFactsAreTalliedAsWritten) {
  const std::vector<SupportingFact> facts = {
      answer_fact("iron", "TREATS", "anemia"),        answer_fact("Iron ", "FOUND_IN", "spinach"),
      answer_fact("spinach", "CONTAINS", "folate"),   answer_fact("spinach", "CONTAINS", " Folate"),
      answer_fact("   ", "CAUSES", "anemia"),         answer_fact("spinach", "IS_A", "vegetable"),
      answer_fact("anemia", "", "anemia"),
  };
  const ConceptMap expected{
      "iron", {branch("spinach", 4), branch("anemia", 3), branch("folate", 2), branch("vegetable", 1)}};
  EXPECT_EQ(build_concept_map(KnowledgeBase{}, "iron", facts), expected);
}

// The entity is the centre, a topic or one leaf: a module link to a topic or to the centre is
// not drawn, and of two links to one entity (ASCII case aside) the earlier branch keeps it.
TEST_F(ConceptMapTest, EachEntityIsDrawnOnce) {
  auto description =
      module_description("m", {}, {}, {{"IS_A", {}}, {"HAS_KIND", {}}, {"INTERACTS_WITH", {}}, {"PERTAINS_TO", {}}});
  add_facts(description, "warfarin", "IS_A", "anticoagulant");
  add_facts(description, "anticoagulant", "HAS_KIND", "warfarin");
  add_facts(description, "warfarin", "INTERACTS_WITH", "ginger");
  add_facts(description, "warfarin", "IS_A", "Drug");
  add_facts(description, "anticoagulant", "IS_A", "drug");
  add_facts(description, "garlicky", "PERTAINS_TO", "garlic (flavorer)");
  add_facts(description, "garlicky", "PERTAINS_TO", "Garlic");
  const KnowledgeBase base = load({description});

  std::vector<SupportingFact> facts = {answer_fact("garlic", "INTERACTS_WITH", "warfarin"),
                                       answer_fact("garlic", "INTERACTS_WITH", "warfarin"),
                                       answer_fact("warfarin", "IS_A", "anticoagulant"),
                                       answer_fact("garlic", "RELATED_IN_FORM", "garlicky")};
  for (SupportingFact& fact : facts) fact.module = base.display_names[0];
  const ConceptMap map = build_concept_map(base, "garlic", facts);
  const ConceptMap expected{"garlic",
                            {branch("warfarin", 3, {{"IS_A", "Drug", 1}, {"INTERACTS_WITH", "ginger", 1}}),
                             branch("anticoagulant", 1),
                             branch("garlicky", 1, {{"PERTAINS_TO", "garlic (flavorer)", 1}})}};
  EXPECT_EQ(map, expected);
}

// A link reads from its topic to its leaf: a fact whose subject is the leaf takes the module's
// name for that reading (HAS_KIND of IS_A), reads as itself when the relation is symmetric, and
// is marked " <-" where the module has no such name or the answer's fact comes from no loaded
// module. One link the module states from both ends counts twice.
TEST_F(ConceptMapTest, EachLinkReadsFromItsTopicToItsLeaf) {
  auto description =
      module_description("dictionary", {}, {}, {{"IS_A", {}}, {"HAS_KIND", {}}, {"SIMILAR_TO", {}}, {"CONTAINS", {}}});
  add_facts(description, "peanut", "IS_A", "legume");
  add_facts(description, "legume", "HAS_KIND", "peanut");
  add_facts(description, "bean", "IS_A", "legume");
  add_facts(description, "legume", "IS_A", "plant");
  add_facts(description, "sad", "SIMILAR_TO", "blue");
  add_facts(description, "tea", "CONTAINS", "caffeine");
  const KnowledgeBase base = load({description});

  std::vector<SupportingFact> facts;
  for (const char* kind : {"legume", "caffeine", "blue"}) facts.push_back(answer_fact("food", "HAS_KIND", kind));
  EXPECT_EQ(build_concept_map(base, "food", facts),
            (ConceptMap{"food",
                        {branch("blue", 1, {{"SIMILAR_TO", "sad", 1}}),
                         branch("caffeine", 1, {{"CONTAINS <-", "tea", 1}}),
                         branch("legume", 1, {{"HAS_KIND", "peanut", 2}, {"HAS_KIND", "bean", 1}, {"IS_A", "plant", 1}})}}));

  // Eight topics named twice each leave the answer's other entities as leaves.
  facts.clear();
  for (int i = 1; i <= 8; ++i) {
    for (int twice = 0; twice < 2; ++twice) facts.push_back(answer_fact("food", "HAS_KIND", fmt::format("t{}", i)));
  }
  facts.push_back(answer_fact("peanut", "IS_A", "t1"));
  facts.back().module = base.display_names[0];
  facts.push_back(answer_fact("walnut", "IS_A", "t1"));
  const ConceptMap map = build_concept_map(base, "food", facts);
  ASSERT_EQ(map.branches.size(), 8u);
  EXPECT_EQ(map.branches[0], branch("t1", 4, {{"HAS_KIND", "peanut", 1}, {"IS_A <-", "walnut", 1}}));
}

// A link stated from both its ends is one leaf, under the label first seen: the two readings of
// one fact ("IS_A" and "HAS_KIND <-"), or a symmetric relation either way. Two relations read the
// same way stay two links.
TEST(LinkTally, ALinkStatedFromBothEndsIsCountedOnce) {
  const struct {
    const char* first;
    const char* second;
    std::size_t links;
  } cases[] = {
      {"IS_A", "HAS_KIND <-", 1},
      {"HAS_KIND <-", "IS_A", 1},
      {"IS_A ->", "HAS_KIND <-", 1},
      {"SIMILAR_TO ->", "SIMILAR_TO <-", 1},
      {"CONTAINS", "CONTAINED_IN <-", 1},
      {"IS_A", "HAS_KIND", 2},
      {"IS_A", "IS_A <-", 2},
      {"HAS_KIND <-", "IS_A <-", 2},
      {"TREATS", "TREATS <-", 2},
  };
  for (const auto& c : cases) {
    LinkTally tally;
    tally.add(c.first, "mint", 1);
    tally.add(c.second, "mint", 2);
    tally.add(c.second, "mint", 1);
    const std::vector<ConceptLeaf> links = tally.take_links();
    ASSERT_EQ(links.size(), c.links) << c.first << " " << c.second;
    EXPECT_EQ(links[0].relation, c.first);
    EXPECT_EQ(links[0].count, c.links == 1 ? 4u : 1u) << c.first << " " << c.second;
  }
}

TEST_F(ConceptMapTest, AtMostEightBranchesAndFiveAnswerLinks) {
  std::vector<SupportingFact> facts;
  for (const char* name : {"b", "c", "d", "e", "f", "g", "h", "iron", "Zinc", "a", "a"}) {
    facts.push_back(answer_fact("diet", "HAS", name));
  }
  std::vector<std::string> entities;
  for (const ConceptBranch& b : build_concept_map(KnowledgeBase{}, "diet", facts).branches) entities.push_back(b.entity);
  // "a" has two mentions; the rest one each, in byte order: "Zinc" before "b" and "iron".
  EXPECT_EQ(entities, (std::vector<std::string>{"a", "Zinc", "b", "c", "d", "e", "f", "g"}));

  // Seven topics named three times each leave Zinc's objects as leaves.
  facts.clear();
  for (const char* name : {"a1", "a2", "a3", "a4", "a5", "a6", "a7"}) {
    for (int i = 0; i < 3; ++i) facts.push_back(answer_fact("diet", "HAS", name));
  }
  for (const auto& [relation, object] : std::vector<std::pair<std::string, std::string>>{
           {"R1", "y"}, {"R2", "x"}, {"R1", "x"}, {"R1", "v"}, {"R1", "v"}, {"R1", "w"}, {"R1", "z"}, {"R1", "u"}}) {
    facts.push_back(answer_fact("Zinc", relation, object));
  }
  const ConceptMap map = build_concept_map(KnowledgeBase{}, "diet", facts);
  ASSERT_FALSE(map.branches.empty());
  // Count, then object; the same object under two relations is one leaf, the first seen.
  EXPECT_EQ(map.branches[0],
            branch("Zinc", 8, {{"R1", "v", 2}, {"R1", "u", 1}, {"R1", "w", 1}, {"R2", "x", 1}, {"R1", "y", 1}}));
}

// An answer link to another topic is no leaf; module candidates are summed over modules and
// placed strongest first, five at most, without entities already drawn (ASCII case ignored).
// Three branches: no top-up.
TEST_F(ConceptMapTest, ThinBranchesAreFilledFromTheModules) {
  auto first = module_description("m0", {"adenosine"}, {}, {{"BLOCKS", {}}, {"RAISES", {}}, {"CAUSES", {}}, {"CONTAINS", {}}});
  add_facts(first, "caffeine", "BLOCKS", "adenosine");
  add_facts(first, "caffeine", "RAISES", "alertness", 3);
  add_facts(first, "caffeine", "CAUSES", "insomnia", 2);
  add_facts(first, "coffee", "CONTAINS", "caffeine");
  add_facts(first, "tea", "CONTAINS", "caffeine");
  add_facts(first, "tea", "CONTAINS", "theanine");
  add_facts(first, "caffeine", "CAUSES", "jitters");
  auto second = module_description("m1", {}, {}, {{"CAUSES", {}}, {"RAISES", {}}});
  add_facts(second, "caffeine", "CAUSES", "insomnia");
  add_facts(second, "caffeine", "RAISES", "heart rate");
  const KnowledgeBase base = load({first, second});

  const std::vector<SupportingFact> facts = {answer_fact("tea", "CONTAINS", "caffeine"),
                                             answer_fact("caffeine", "BLOCKS", "Adenosine"),
                                             answer_fact("tea", "MAY_HELP", "mystery")};
  const ConceptMap expected{
      "tea",
      {
          branch("caffeine", 2,
                 {{"RAISES", "alertness", 3}, {"CAUSES", "insomnia", 3}, {"CONTAINS <-", "coffee", 1},
                  {"RAISES", "heart rate", 1}, {"CAUSES", "jitters", 1}}),
          branch("Adenosine", 1),
          branch("mystery", 1),
      }};
  EXPECT_EQ(build_concept_map(base, "tea", facts), expected);
}

// Module m0 knows "spinach" and "Iron", m1 both again, m2 "iron": Iron's counts add up over two
// modules, iron stays apart. Iron has 7 labels, 12 neighbours compete for 8 places.
TEST_F(ConceptMapTest, NeighboursMergeByExactNameAndAreCapped) {
  const std::vector<writer::RelationDescription> relations = {{"R1", {}}, {"R2", {}}, {"R3", {}}, {"R4", {}}};
  auto m0 = module_description("m0", {}, {}, relations);
  add_facts(m0, "spinach", "R1", "Iron", 2);
  add_facts(m0, "spinach", "R2", "Iron");
  add_facts(m0, "Iron", "R1", "spinach");
  for (int i = 1; i <= 10; ++i) add_facts(m0, "spinach", "R1", fmt::format("a{:02}", i));
  auto m1 = module_description("m1", {}, {}, relations);
  for (const char* r : {"R1", "R3", "R4"}) add_facts(m1, "spinach", r, "Iron");
  for (const char* r : {"R2", "R3"}) add_facts(m1, "Iron", r, "spinach");
  auto m2 = module_description("m2", {}, {}, relations);
  add_facts(m2, "spinach", "R1", "iron", 2);
  const KnowledgeBase base = load({m0, m1, m2});

  const Branches branches = expand_neighbors(base, "spinach");
  ASSERT_EQ(branches.size(), 8u);
  EXPECT_EQ(branches[0], branch("Iron", 9,
                                {{"R1 ->", "Iron", 3}, {"R1 <-", "Iron", 1}, {"R2 ->", "Iron", 1},
                                 {"R2 <-", "Iron", 1}, {"R3 ->", "Iron", 1}}));
  EXPECT_EQ(branches[1], branch("iron", 2, {{"R1 ->", "iron", 2}}));
  for (std::size_t i = 2; i < 8; ++i) EXPECT_EQ(branches[i].entity, fmt::format("a{:02}", i - 1));
}

// The hub's strongest record has an empty name: it is skipped but still takes one of the 16
// places, so n15 comes only from the second module.
TEST_F(ConceptMapTest, EachModuleOffersItsSixteenStrongestNeighbours) {
  auto m0 = module_description("m0", {}, {}, {{"R", {}}});
  add_facts(m0, "hub", "R", "", 5);
  for (int i = 0; i < 40; ++i) add_facts(m0, "hub", "R", fmt::format("n{:02}", i));
  auto m1 = module_description("m1", {}, {}, {{"R", {}}});
  add_facts(m1, "hub", "R", "n15", 3);
  const KnowledgeBase base = load({m0, m1});

  const Branches branches = expand_neighbors(base, "hub");
  std::vector<std::pair<std::string, std::uint64_t>> got;
  for (const ConceptBranch& b : branches) got.emplace_back(b.entity, b.count);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::uint64_t>>{
                     {"n15", 3}, {"n00", 1}, {"n01", 1}, {"n02", 1}, {"n03", 1}, {"n04", 1}, {"n05", 1}, {"n06", 1}}));
}

class EntityFactsTest : public KnowledgeBaseTest {};

// Rows of e in input order: e->e (itself), e->a without relation, e->nothing, e->f; then f->e.
// e's id list holds e->e, then f->e.
TEST_F(EntityFactsTest, LimitsCountRowsExaminedAndIdsTaken) {
  auto description = module_description("m", {}, {}, {{"R", {}}, {"S", {}}});
  add_facts(description, "e", "R", "e");
  add_facts(description, "e", std::nullopt, "a");
  add_facts(description, "e", "R", std::nullopt);
  add_facts(description, "e", "S", "f");
  add_facts(description, "f", "R", "e");
  const KnowledgeBase base = load({description});
  const ModuleFile& module = *base.modules[0];
  const std::uint32_t e = find_entity_by_surface(module, "e").value();
  const std::uint32_t a = find_entity_by_surface(module, "a").value();
  const std::uint32_t f = find_entity_by_surface(module, "f").value();

  // Fact rows in input order: e->e 0, e->a 1, e->nothing 2, e->f 3, f->e 4.
  const EntityFact to_a{a, kNoRelationIndex, true, 1}, to_f{f, 1, true, 3}, from_f{f, 0, false, 4};
  const struct {
    std::size_t max_outgoing, max_incoming;
    std::vector<EntityFact> expected;
  } cases[] = {
      {100, 100, {to_a, to_f, from_f}},
      {2, 100, {to_a, from_f}},  // the skipped e->e row counts toward the 2
      {4, 1, {to_a, to_f}},      // the one id taken is e->e's, which is skipped
      {0, 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_entity_facts(module, e, c.max_outgoing, c.max_incoming), c.expected)
        << c.max_outgoing << " " << c.max_incoming;
  }
  EXPECT_TRUE(read_entity_facts(module, qem::kNoEntity, 100, 100).empty());
  EXPECT_TRUE(read_entity_facts(module, 999, 100, 100).empty());
}

TEST(SameTextIgnoringAsciiCase, OnlyAsciiLettersFold) {
  EXPECT_TRUE(equals_ignoring_ascii_case("Iron", "iRON"));
  EXPECT_TRUE(equals_ignoring_ascii_case("", ""));
  EXPECT_FALSE(equals_ignoring_ascii_case("iron", "irons"));
  EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"));  // É and é differ
  EXPECT_FALSE(equals_ignoring_ascii_case("a[", "A{"));
}

}  // namespace
}  // namespace tolvaran::testing
