// Statement groups and fact selection: group rows as stored (and as damaged), distinct claims
// within the budget, and emission with group members.
#include "src/answer/selection/fact_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "src/answer/selection/statement_groups.h"
#include "tests/answer/facts/fact_fixture.h"
#include "tests/modules/reader/module_fixture.h"

namespace tolvaran::testing {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> key_row(std::string_view key, std::vector<std::uint8_t> after_nul) {
  std::vector<std::uint8_t> row = bytes_of(key);
  row.push_back(0);
  row.insert(row.end(), after_nul.begin(), after_nul.end());
  return row;
}

TEST(GroupKey, EightDigitsOrMore) {
  EXPECT_EQ(group_key(0), "00000000");
  EXPECT_EQ(group_key(42), "00000042");
  EXPECT_EQ(group_key(123456789), "123456789");
  EXPECT_EQ(group_key(0xFFFFFFFF), "4294967295");
}

class StatementGroupTest : public FactModulesTest {};

TEST_F(StatementGroupTest, GroupsAsTheWriterStoresThem) {
  writer::ModuleDescription description = fact_module("grouped", {
      fact("garlic", "LOWERS", "blood pressure", "Garlic lowers blood pressure."),
      fact("allium", "LOWERS", "hypertension", "Allium reduces hypertension."),
      fact("ginger", "EASES", "nausea", "Ginger eases nausea."),
      fact("mint", "EASES", "nausea", "Mint eases nausea."),
  });
  description.groups = {{"Garlic can lower blood pressure.", {1, 0}}, {" \t ", {3}}};
  writer::ModuleDescription plain = fact_module("plain", {fact("garlic", "LOWERS", "blood pressure", "Garlic lowers.")});
  load({description, plain});
  const ModuleFile& module = *kb_.modules[0];

  const auto group = find_statement_group(module, id(0));
  ASSERT_TRUE(group);
  EXPECT_EQ(group->id, 0u);
  EXPECT_EQ(group->text, "Garlic can lower blood pressure.");
  EXPECT_EQ(group->members, (std::vector<std::uint32_t>{id(1), id(0)}));
  EXPECT_FALSE(find_statement_group(module, id(2)));  // in no group
  EXPECT_FALSE(find_statement_group(module, id(3)));  // only white space
  EXPECT_FALSE(find_statement_group(*kb_.modules[1], 0));  // no group tables at all
}

TEST_F(StatementGroupTest, DamagedRowsGiveNoGroup) {
  writer::ModuleDescription description = fact_module("damaged", {fact("garlic", "LOWERS", "blood pressure", "Garlic lowers.")});
  description.header.salt = kFixedSalt;
  description.always_write_optional_tables = true;
  std::vector<std::uint8_t> many_members = bytes_of("Many members");
  many_members.push_back(0);
  for (int i = 0; i < 300; ++i) many_members.push_back(static_cast<std::uint8_t>(i % 100));
  description.section_overrides = {
      raw_table(qem::kGroupKeySection,
                {key_row("00000000", {0}), key_row("00000001", {}), bytes_of("00000002"), key_row("00000003", {5}),
                 key_row("00000004", {1})},
                true),
      raw_table(qem::kGroupSection, {bytes_of("Text without members"), many_members}, false),
  };
  load({description});
  const ModuleFile& module = *kb_.modules[0];

  const auto no_nul = find_statement_group(module, 0);
  ASSERT_TRUE(no_nul);
  EXPECT_EQ(no_nul->text, "Text without members");
  EXPECT_TRUE(no_nul->members.empty());
  EXPECT_FALSE(find_statement_group(module, 1));  // nothing after the key's NUL
  EXPECT_FALSE(find_statement_group(module, 2));  // no NUL at all
  EXPECT_FALSE(find_statement_group(module, 3));  // group row missing
  const auto capped = find_statement_group(module, 4);
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->members.size(), kMaxGroupMembers);
  EXPECT_EQ(capped->members[255], 55u);
  EXPECT_FALSE(find_statement_group(module, 5));  // no key row
}

// Statements of facts 0 to 7 of the claims module: A, a restatement of A, then six
// different claims.
writer::ModuleDescription claims_module() {
  std::vector<writer::FactDescription> facts = {
      fact("garlic", "LOWERS", "blood pressure", "Garlic lowers blood pressure."),
      fact("garlic", "LOWERS", "blood pressure", "Garlic lowers blood pressure in adults."),
      fact("ginger", "EASES", "nausea", "Ginger eases nausea."),
      fact("turmeric", "REDUCES", "inflammation", "Turmeric reduces inflammation."),
      fact("honey", "SOOTHES", "cough", "Honey soothes coughs."),
      fact("mint", "CALMS", "stomach", "Mint calms the stomach."),
      fact("sage", "AIDS", "memory", "Sage aids memory."),
      fact("fennel", "RELIEVES", "bloating", "Fennel relieves bloating."),
  };
  for (std::uint32_t i = 0; i < facts.size(); ++i) facts[i].source = i;
  writer::ModuleDescription description = fact_module("claims", std::move(facts));
  for (int i = 0; i < 8; ++i) description.sources.push_back({fmt::format("S{}", i), fmt::format("https://example.org/{}", i)});
  return description;
}

class SelectAnswerFactsTest : public FactModulesTest {
 protected:
  std::vector<ScoredFact> scored_list(std::initializer_list<std::size_t> indices) const {
    std::vector<ScoredFact> list;
    float score = 10.0f;
    for (std::size_t index : indices) list.push_back(scored(index, score--));
    return list;
  }
  static std::vector<std::string> sources(const std::vector<SupportingFact>& facts) {
    std::vector<std::string> out;
    for (const SupportingFact& f : facts) out.push_back(f.source);
    return out;
  }
};

TEST_F(SelectAnswerFactsTest, AtMostLimitClaimsWithTheirRestatements) {
  load({claims_module()});
  // A, B, C accepted; A' restates A; D is a fourth claim.
  const auto facts = select_answer_facts(kb_, scored_list({0, 2, 3, 1, 4}), 3);
  EXPECT_EQ(sources(facts), (std::vector<std::string>{"S0", "S2", "S3", "S1"}));
  ASSERT_EQ(facts.size(), 4u);
  EXPECT_EQ(facts[3].statement, "Garlic lowers blood pressure in adults.");
  EXPECT_EQ(facts[3].source_url, "https://example.org/1");
  EXPECT_EQ(facts[3].score, 7.0f);
}

TEST_F(SelectAnswerFactsTest, OnlyTheFirstLimitTimesSixAreConsidered) {
  load({claims_module()});
  // With limit 1 the budget is 6: the restatement in seventh place is never looked at.
  EXPECT_EQ(sources(select_answer_facts(kb_, scored_list({0, 2, 3, 4, 5, 6, 1}), 1)), (std::vector<std::string>{"S0"}));
  EXPECT_EQ(sources(select_answer_facts(kb_, scored_list({0, 2, 3, 4, 5, 1, 6}), 1)),
            (std::vector<std::string>{"S0", "S1"}));
  EXPECT_TRUE(select_answer_facts(kb_, scored_list({0, 2}), 0).empty());
}

TEST_F(SelectAnswerFactsTest, UnbuildableFactsAreLeftOut) {
  load({claims_module()});
  std::vector<ScoredFact> list = scored_list({0, 2, 3});
  list[0].module_position = 1;  // no such module
  list[1].fact_id = 99;         // no such fact
  // Both still take up a claim: limit 2 leaves no room for the third.
  EXPECT_EQ(sources(select_answer_facts(kb_, list, 2)), (std::vector<std::string>{}));
  EXPECT_EQ(sources(select_answer_facts(kb_, std::move(list), 3)), (std::vector<std::string>{"S3"}));
}

TEST_F(SelectAnswerFactsTest, SentencesOfOneTemplateAreRestatementsOnlyOfTheSameEntities) {
  std::vector<writer::FactDescription> facts = {
      fact("killer whale", "IS_A", "dolphin", "A killer whale is a kind of dolphin."),
      fact("dolphin", "IS_A", "toothed whale", "A dolphin is a kind of toothed whale."),
      fact("pilot whale", "IS_A", "dolphin", "A pilot whale is a kind of dolphin."),
      fact("dolphin", "HAS_SUBTYPE", "killer whale", "A kind of dolphin is a killer whale."),
      fact("killer whale", "IS_A", "dolphin", "A killer whale is a kind of dolphin in the sea."),
  };
  for (std::uint32_t i = 0; i < facts.size(); ++i) facts[i].source = i;
  writer::ModuleDescription description = fact_module("whales", std::move(facts));
  for (int i = 0; i < 5; ++i) description.sources.push_back({fmt::format("S{}", i), ""});
  load({description});
  // Facts 1 and 2 share three of five words with fact 0 but join other entities: each is a
  // claim of its own. Fact 4 joins the same two and restates fact 0; fact 3 states fact 0's
  // link from its other end and is left out.
  EXPECT_EQ(sources(select_answer_facts(kb_, scored_list({0, 1, 2, 3, 4}), 2)),
            (std::vector<std::string>{"S0", "S1", "S4"}));
  EXPECT_EQ(sources(select_answer_facts(kb_, scored_list({0, 1, 2, 3, 4}), 3)),
            (std::vector<std::string>{"S0", "S1", "S2", "S4"}));
}

// A dictionary states most links from both ends. The answer keeps one statement of each link,
// the one whose subject the question asks about, in the place and with the score of the first;
// a link stated in other words of one module counts once too, and another module's mirror stays.
TEST_F(SelectAnswerFactsTest, ALinkStatedFromBothEndsIsKeptOnce) {
  writer::ModuleDescription dictionary = fact_module("dictionary", {
      fact("mint", "HAS_KIND", "peppermint", "A kind of mint is a peppermint."),
      fact("sad", "SIMILAR_TO", "doleful", "Sad is similar to doleful."),
      fact("peppermint", "IS_A", "mint", "A peppermint is a kind of mint."),
      fact("doleful", "SIMILAR_TO", "sad", "Doleful is similar to sad."),
      fact("heavy", "ANTONYM_OF", "light", "Heavy is the opposite of light."),
      fact("clean", "ANTONYM_OF", "heavy (weighty)", "Light is the opposite of heavy."),
      fact("sad", "IS_A", "mood", "Sad is a kind of mood."),
      fact("peppermint oil", "SUBSTANCE_OF", "peppermint", "A peppermint oil is a substance in a peppermint."),
      fact("peppermint", "CONTAINS", "peppermint oil", "A peppermint contains a peppermint oil."),
  });
  writer::ModuleDescription other =
      fact_module("other", {fact("doleful", "SIMILAR_TO", "sad", "Doleful is like sad.")});
  load({dictionary, other});
  std::vector<ScoredFact> list;
  for (std::size_t i = 0; i < 9; ++i) list.push_back(scored(i, 10.0f - static_cast<float>(i)));
  list[2].subject_asked = true;  // "what is a peppermint"
  list[8].subject_asked = true;
  list.push_back(scored(0, 0.5f, 1));

  const auto facts = select_answer_facts(kb_, list, 10);
  std::vector<std::string> said;
  for (const SupportingFact& fact : facts) said.push_back(fact.statement);
  EXPECT_EQ(said, (std::vector<std::string>{"A peppermint is a kind of mint.", "Sad is similar to doleful.",
                                            "Heavy is the opposite of light.", "Sad is a kind of mood.",
                                            "A peppermint contains a peppermint oil.", "Doleful is like sad."}));
  ASSERT_FALSE(facts.empty());
  EXPECT_EQ(facts[0].score, 10.0f);
}

// Two spellings of one link, and one pair of words linked by several relations, are stated
// once: by the strongest relation, in the place and with the score of the first.
TEST_F(SelectAnswerFactsTest, EachPairOfWordsIsStatedOnce) {
  writer::ModuleDescription dictionary = fact_module("dictionary", {
      fact("colorless", "ANTONYM_OF", "colorful", "Colourless is the opposite of colourful."),
      fact("colorless", "ANTONYM_OF", "colorful", "Colorless is the opposite of colorful."),
      fact("happy", "SIMILAR_TO", "felicitous", "Happy is similar to felicitous."),
      fact("felicitous", "EQUIVALENT_TO", "felicitous", "Felicitous is another word for happy."),
      fact("happy", "ALSO_SEE", "felicitous", "Happy is related to felicitous."),
      fact("happy", "ALSO_SEE", "glad", "Happy is related to glad."),
  });
  for (writer::RelationDescription& relation : dictionary.relations) {
    if (relation.name == "ANTONYM_OF") relation.surfaces = {"is the opposite of", "opposite of"};
    if (relation.name == "SIMILAR_TO") relation.surfaces = {"is similar to", "similar to"};
    if (relation.name == "EQUIVALENT_TO") relation.surfaces = {"is another word for", "synonym of"};
    if (relation.name == "ALSO_SEE") relation.surfaces = {"is related to", "see also"};
  }
  load({dictionary});
  std::vector<ScoredFact> list;
  for (std::size_t i = 0; i < 6; ++i) list.push_back(scored(i, 10.0f - static_cast<float>(i)));

  const auto facts = select_answer_facts(kb_, list, 10);
  std::vector<std::string> said;
  for (const SupportingFact& fact : facts) said.push_back(fact.statement);
  EXPECT_EQ(said, (std::vector<std::string>{"Colourless is the opposite of colourful.",
                                            "Felicitous is another word for happy.", "Happy is related to glad."}));
  ASSERT_EQ(facts.size(), 3u);
  EXPECT_EQ(facts[1].score, 8.0f);
}

class GroupExpansionTest : public SelectAnswerFactsTest {};

TEST_F(GroupExpansionTest, KeptFactBringsItsGroupAndLendsItsTexts) {
  std::vector<writer::FactDescription> facts = {
      {"garlic", "LOWERS", "blood pressure", 1.0, 1, 0, "Garlic lowers blood pressure."},
      {"allium", "REDUCES", "hypertension", 0.6, 4, 1, "Allium reduces hypertension."},
      {"aged garlic", "HELPS", "circulation", 1.0, 1, 2, "Aged bulbs help circulation."},
      {"ginger", "EASES", "nausea", 1.0, 1, 3, "Ginger eases nausea."},
      {"mint", "EASES", "nausea", 1.0, 1, 4, "Mint eases nausea."},
      {"honey", "EASES", "nausea", 1.0, 1, 5, "Honey eases nausea."},
  };
  writer::ModuleDescription description = fact_module("grouped", std::move(facts));
  for (int i = 0; i < 6; ++i) description.sources.push_back({fmt::format("S{}", i), ""});
  description.groups = {{"Garlic can lower blood pressure.", {1, 0, 2}}, {"   ", {5}}};
  load({description});

  // Fact 2 restates the garlic claim only through its group text; with limit 2 it is kept.
  const auto out = select_answer_facts(kb_, {scored(0, 3.0f), scored(3, 2.0f), scored(2, 1.0f), scored(4, 0.5f)}, 2);
  ASSERT_EQ(sources(out), (std::vector<std::string>{"S0", "S1", "S2", "S3", "S2"}));
  const std::string group_text = "Garlic can lower blood pressure.";
  // Members: the kept fact's statement, subject, relation, object and score; own source,
  // confidence and evidence.
  for (std::size_t i : {0, 1, 2}) {
    EXPECT_EQ(out[i].statement, group_text) << i;
    EXPECT_EQ(out[i].subject, "garlic") << i;
    EXPECT_EQ(out[i].relation, "LOWERS") << i;
    EXPECT_EQ(out[i].object, "blood pressure") << i;
    EXPECT_EQ(out[i].score, 3.0f) << i;
  }
  EXPECT_EQ(out[1].confidence, 153.0f / 255.0f);
  EXPECT_EQ(out[1].evidence, 4u);
  EXPECT_EQ(out[3].statement, "Ginger eases nausea.");
  // The kept group fact again, as itself, with no second expansion.
  EXPECT_EQ(out[4].subject, "aged garlic");
  EXPECT_EQ(out[4].statement, group_text);
  EXPECT_EQ(out[4].score, 1.0f);

  // A group whose text is only white space: own statement, no members.
  const auto blank = select_answer_facts(kb_, {scored(4, 1.0f)}, 1);
  ASSERT_EQ(sources(blank), (std::vector<std::string>{"S4"}));
  EXPECT_EQ(blank[0].statement, "Mint eases nausea.");
}

TEST_F(GroupExpansionTest, AtMostFortyMemberPlacesIncludingSeenOnes) {
  std::vector<writer::FactDescription> facts;
  writer::GroupDescription group{"Many herbs ease nausea.", {}};
  writer::ModuleDescription description;
  for (std::uint32_t i = 0; i < 60; ++i) {
    facts.push_back({fmt::format("herb {:02}", i), "EASES", "nausea", 1.0, 1, i, "Herbs ease nausea."});
    group.members.push_back(i);
  }
  description = fact_module("many", std::move(facts));
  for (int i = 0; i < 60; ++i) description.sources.push_back({fmt::format("S{}", i), ""});
  description.groups = {group};
  load({description});

  const auto out = select_answer_facts(kb_, {scored(5, 1.0f)}, 1);
  std::vector<std::string> expected = {"S5"};
  for (int i = 0; i < 40; ++i) {
    if (i != 5) expected.push_back(fmt::format("S{}", i));
  }
  EXPECT_EQ(sources(out), expected);
}

}  // namespace
}  // namespace tolvaran::testing
