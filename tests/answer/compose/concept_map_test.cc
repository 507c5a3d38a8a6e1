// The concept map: tallying the answer's facts, filling thin branches from the modules, and
// topping up with neighbour expansion; the facts read around one entity.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/text/ascii.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/map/concept_map.h"
#include "src/answer/map/entity_facts.h"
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

  // Without answer facts, or with facts that only restate the subject, the branches are the
  // expansion's; the centre keeps its letter case.
  const std::vector<SupportingFact> only_subject = {answer_fact("Turmeric", "IS_A", " turmeric ")};
  for (const auto& facts : {std::vector<SupportingFact>{}, only_subject}) {
    const ConceptMap map = build_concept_map(base, "Turmeric", facts);
    EXPECT_EQ(map.center, "Turmeric");
    EXPECT_EQ(map.branches, expected);
  }
  EXPECT_EQ(build_concept_map(base, "quinoa", {}), (ConceptMap{"quinoa", {}}));
}

// Both "turmeric" and "Turmeric" are the subject; each branch gets its links from the module,
// leaving out facts with the subject; the top-up adds neighbours not already present.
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
          branch("arthritis", 1, {{"TREATS", "ginger", 2}, {"CAUSES", "joint pain", 1}}),
          branch("curcumin", 1, {{"TREATS", "inflammation", 1}}),
          // From the expansion: "Arthritis" and "arthritis" are one entity to the top-up.
          branch("black pepper", 1, {{" ->", "black pepper", 1}}),
      }};
  EXPECT_EQ(build_concept_map(base, "Turmeric", facts), expected);
}

// Trimming, letter case, the subject at either end, blank ends, a fact joining a text to itself
// (it names the text but draws no link to itself), and links between two other entities; no
// module is loaded.
TEST_F(ConceptMapTest, AnswerFactsAreTalliedAsWritten) {
  const std::vector<SupportingFact> facts = {
      answer_fact("iron", "TREATS", "anemia"),        answer_fact("Iron ", "FOUND_IN", "spinach"),
      answer_fact("spinach", "CONTAINS", "folate"),   answer_fact("spinach", "CONTAINS", " Folate"),
      answer_fact("   ", "CAUSES", "anemia"),         answer_fact("spinach", "IS_A", "vegetable"),
      answer_fact("anemia", "", "anemia"),
  };
  const ConceptMap expected{
      "iron",
      {
          branch("spinach", 4, {{"CONTAINS", "Folate", 1}, {"CONTAINS", "folate", 1}, {"IS_A", "vegetable", 1}}),
          branch("anemia", 3, {}),
          branch("Folate", 1, {{"CONTAINS", "spinach", 1}}),
          branch("folate", 1, {{"CONTAINS", "spinach", 1}}),
          branch("vegetable", 1, {{"IS_A", "spinach", 1}}),
      }};
  EXPECT_EQ(build_concept_map(KnowledgeBase{}, "iron", facts), expected);
}

// A link stated from both its ends ("peppermint IS_A mint", "mint HAS_KIND peppermint") is one
// leaf, under the name first seen; another relation to the same object stays a leaf of its own.
TEST_F(ConceptMapTest, ALinkStatedFromBothEndsIsDrawnOnce) {
  const std::vector<SupportingFact> facts = {
      answer_fact("peppermint", "IS_A", "mint"),       answer_fact("mint", "HAS_KIND", "peppermint"),
      answer_fact("mint", "HAS_PART", "peppermint"),    answer_fact("sad", "SIMILAR_TO", "peppermint"),
      answer_fact("peppermint", "SIMILAR_TO", "sad"),
  };
  const ConceptMap map = build_concept_map(KnowledgeBase{}, "tea", facts);
  ASSERT_FALSE(map.branches.empty());
  EXPECT_EQ(map.branches[0],
            branch("peppermint", 5, {{"IS_A", "mint", 2}, {"SIMILAR_TO", "sad", 2}, {"HAS_PART", "mint", 1}}));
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

  facts.clear();
  for (const auto& [relation, object] : std::vector<std::pair<std::string, std::string>>{
           {"R1", "y"}, {"R2", "x"}, {"R1", "x"}, {"R1", "v"}, {"R1", "v"}, {"R1", "w"}, {"R1", "z"}}) {
    facts.push_back(answer_fact("Zinc", relation, object));
  }
  const ConceptMap map = build_concept_map(KnowledgeBase{}, "diet", facts);
  ASSERT_FALSE(map.branches.empty());
  // Count, then object; the same object under two relations stays two links, first seen first.
  EXPECT_EQ(map.branches[0],
            branch("Zinc", 7, {{"R1", "v", 2}, {"R1", "w", 1}, {"R2", "x", 1}, {"R1", "x", 1}, {"R1", "y", 1}}));
}

// One answer link stays first; module candidates are summed over modules, cut to 5, and merged
// without objects already present (ASCII case ignored). Three branches: no top-up.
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
                 {{"BLOCKS", "Adenosine", 1}, {"RAISES", "alertness", 3}, {"CAUSES", "insomnia", 3},
                  {"CONTAINS", "coffee", 1}, {"RAISES", "heart rate", 1}}),
          branch("Adenosine", 1, {{"BLOCKS", "caffeine", 1}}),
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

  const EntityFact to_a{a, kNoRelationIndex, true}, to_f{f, 1, true}, from_f{f, 0, false};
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
