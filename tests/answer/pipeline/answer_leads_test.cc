// What leads an answer asked of a herbal module beside a dictionary that knows the same words:
// both sides of a comparison with what each is, the fact that names the symptoms asked about,
// and, in a question about risks, the caution and the thing asked about.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "src/answer/answer_question.h"
#include "tests/answer/support/knowledge_base_fixture.h"

namespace tolvaran::testing {
namespace {

writer::FactDescription lead_fact(std::string subject, std::string relation, std::string object, std::string statement) {
  return stated_fact(std::move(subject), std::move(relation), std::move(object), std::move(statement), 0);
}

// Senses as the WordNet module names them: the verb "affect" whose link is stated by another
// word of its sense ("impress"), and links stated from both ends.
writer::ModuleDescription leads_dictionary_module() {
  writer::ModuleDescription description = module_description(
      "dictionary", {}, {},
      {{"IS_A", {"is a", "is a kind of"}}, {"HAS_KIND", {"kinds of"}}, {"CONTAINS", {"contains"}},
       {"SUBSTANCE_OF", {"is a substance in"}}, {"RELATED_IN_FORM", {"is related in form to"}},
       {"ANTONYM_OF", {"is the opposite of"}}, {"PART_OF", {"is part of"}}});
  description.sources = {{"Dictionary", ""}};
  description.facts = {
      lead_fact("affect", "IS_A", "feeling", "An affect is a kind of feeling."),
      lead_fact("affect (impress)", "RELATED_IN_FORM", "impressive",
           "The verb impress is related in form to the adjective impressive."),
      lead_fact("impressive", "RELATED_IN_FORM", "affect (impress)",
           "The adjective impressive is related in form to the verb impress."),
      lead_fact("effect", "IS_A", "phenomenon", "An effect is a kind of phenomenon."),
      lead_fact("vitamin", "IS_A", "nutriment", "A vitamin is a kind of nutriment."),
      lead_fact("multivitamin", "CONTAINS", "vitamin", "A multivitamin contains a vitamin."),
      lead_fact("multivitamin", "CONTAINS", "mineral", "A multivitamin contains a mineral."),
      lead_fact("rock", "CONTAINS", "mineral", "A rock contains a mineral."),
      lead_fact("mineral", "IS_A", "material", "A mineral is a kind of material."),
      lead_fact("feel", "HAS_KIND", "look", "One way to look is to feel."),
      lead_fact("look", "IS_A", "feel", "To look is a way to feel."),
      lead_fact("tired", "ANTONYM_OF", "rested", "Tired is the opposite of rested."),
      lead_fact("pale", "RELATED_IN_FORM", "paleness", "The adjective pale is related in form to the noun paleness."),
      lead_fact("gravida", "IS_A", "pregnancy", "A gravida is a kind of pregnancy."),
      lead_fact("blood poisoning", "IS_A", "sepsis", "A blood poisoning is a kind of sepsis."),
  };
  for (const char* kind : {"amblygonite", "amphibole", "apatite", "azurite", "beryl", "calcite"}) {
    description.facts.push_back(lead_fact(kind, "IS_A", "mineral", fmt::format("An {} is a kind of mineral.", kind)));
  }
  description.index_facts = true;
  return description;
}

writer::ModuleDescription leads_herbs_module() {
  writer::ModuleDescription description = module_description(
      "herbs", {}, {{"blood thinners", "warfarin"}},
      {{"TREATS_CONDITION", {"treats", "helps with"}}, {"DECREASES", {"may reduce"}},
       {"INTERACTS_WITH", {"interacts with"}}, {"DEFICIENCY_CAUSES", {"deficiency causes"}}});
  description.sources = {{"Fact sheet", "https://example.net"}};
  description.facts = {
      lead_fact("ginger", "TREATS_CONDITION", "nausea", "Ginger may ease nausea and vomiting in early pregnancy."),
      lead_fact("ginger", "INTERACTS_WITH", "warfarin",
           "Large amounts of ginger may add to the blood thinning effect of warfarin."),
      lead_fact("chamomile", "TREATS_CONDITION", "insomnia", "Chamomile tea before bed may improve sleep quality."),
      lead_fact("chamomile", "DECREASES", "anxiety", "Chamomile extract may reduce mild anxiety."),
      lead_fact("iron", "DEFICIENCY_CAUSES", "anemia", "Too little iron leads to anemia, with tiredness and pale skin."),
  };
  description.index_facts = true;
  return description;
}

class AnswerLeads : public QuestionsTest {
 protected:
  void SetUp() override {
    QuestionsTest::SetUp();
    base_ = load_with_indexes({leads_dictionary_module(), leads_herbs_module()});
  }

  std::vector<std::string> lead(std::string_view question, std::size_t count) {
    std::vector<std::string> answer = ask(question);
    if (answer.size() > count) answer.resize(count);
    return answer;
  }
};

// A side is a side even when it is also an aspect word ("effect") or an action verb ("affect"),
// and each side leads with what it is, before what contains it or its kinds. A question about
// how the two relate leads with the fact that joins them.
TEST_F(AnswerLeads, ComparedSidesLeadWithWhatEachIs) {
  const struct {
    const char* question;
    std::vector<std::string> lead;
  } cases[] = {
      {"difference between affect and effect",
       {"An affect is a kind of feeling.", "An effect is a kind of phenomenon."}},
      {"affect vs effect", {"An affect is a kind of feeling.", "An effect is a kind of phenomenon."}},
      {"What's the difference between a vitamin and a mineral?",
       {"A vitamin is a kind of nutriment.", "A mineral is a kind of material."}},
      {"What is the relationship between ginger and nausea?",
       {"Ginger may ease nausea and vomiting in early pregnancy."}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> answer = lead(c.question, c.lead.size());
    std::sort(answer.begin(), answer.end());
    std::vector<std::string> expected = c.lead;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(answer, expected) << c.question;
  }
}

// "I feel" and "all the time" say nothing of what is asked; "tired" is answered by "tiredness",
// and the fact that names both symptoms leads.
TEST_F(AnswerLeads, TheFactThatNamesTheSymptomsLeads) {
  for (const char* question :
       {"Why do I feel tired and look pale all the time?", "why do i look pale and feel tired"}) {
    const std::vector<std::string> answer = lead(question, 1);
    EXPECT_EQ(answer, (std::vector<std::string>{"Too little iron leads to anemia, with tiredness and pale skin."}))
        << question;
  }
}

// "Is it safe" asks about risks: the caution leads, and a fact about another herb that shares
// the circumstance ("pregnancy") never leads while the herb asked about has facts.
TEST_F(AnswerLeads, QuestionsAboutRisksLeadWithTheCautionAndTheirSubject) {
  EXPECT_EQ(lead("Is it safe to take ginger with blood thinners?", 1),
            (std::vector<std::string>{"Large amounts of ginger may add to the blood thinning effect of warfarin."}));
  const std::vector<std::string> chamomile = lead("Is chamomile safe during pregnancy?", 1);
  ASSERT_EQ(chamomile.size(), 1u);
  EXPECT_TRUE(chamomile.front().starts_with("Chamomile")) << chamomile.front();
}

// A dictionary that names the flu only as another word of influenza, and a fact sheet on what
// spinach holds.
class SidesAndContents : public QuestionsTest {
 protected:
  void SetUp() override {
    QuestionsTest::SetUp();
    writer::ModuleDescription dictionary = module_description(
        "dictionary", {}, {{"flu", "influenza"}},
        {{"IS_A", {"is a", "is a kind of"}}, {"HAS_PART", {"has a part"}}, {"RELATED_IN_FORM", {"is related in form to"}}});
    dictionary.sources = {{"Dictionary", ""}};
    dictionary.facts = {
        lead_fact("cold", "IS_A", "respiratory disease", "A cold is a kind of respiratory disease."),
        lead_fact("cold", "HAS_PART", "rhinorrhea", "A cold has a rhinorrhea as a part."),
        lead_fact("cold", "RELATED_IN_FORM", "coldness", "The adjective cold is related in form to the noun coldness."),
        lead_fact("head cold", "IS_A", "cold", "A head cold is a kind of cold."),
        lead_fact("influenza", "IS_A", "respiratory disease", "An influenza is a kind of respiratory disease."),
        lead_fact("spinach", "IS_A", "vegetable", "A spinach is a kind of vegetable."),
        lead_fact("spinach", "IS_A", "greens", "A spinach is a kind of greens."),
        lead_fact("garlic", "IS_A", "alliaceous plant", "A garlic is a kind of alliaceous plant."),
    };
    dictionary.index_facts = true;
    writer::ModuleDescription sheet = module_description(
        "minerals", {}, {}, {{"CONTAINS", {"contains"}}, {"CONTAINED_IN", {"is found in"}}});
    sheet.sources = {{"Mineral fact sheet", "https://example.net"}};
    sheet.facts = {
        lead_fact("spinach", "CONTAINS", "iron", "Spinach contains iron, but in a form the body absorbs poorly."),
        lead_fact("magnesium", "CONTAINED_IN", "spinach", "Magnesium is found in leafy greens such as spinach."),
    };
    sheet.index_facts = true;
    base_ = load_with_indexes({dictionary, sheet});
  }

  std::vector<std::string> lead(std::string_view question, std::size_t count) {
    std::vector<std::string> answer = ask(question);
    if (answer.size() > count) answer.resize(count);
    std::sort(answer.begin(), answer.end());
    return answer;
  }
};

// "Is x the same as y" and "x or y" compare as "x vs y" does, and a side that the question names
// by another word of its entity ("flu") brings that entity's facts.
TEST_F(SidesAndContents, BothSidesLeadAComparison) {
  const std::vector<std::string> both = {"A cold is a kind of respiratory disease.",
                                         "An influenza is a kind of respiratory disease."};
  for (const char* question :
       {"cold vs flu", "is a cold the same as the flu", "flu or cold", "are a cold and the flu the same"}) {
    EXPECT_EQ(lead(question, 2), both) << question;
  }
}

// A question about what a thing holds leads with the facts in which it holds something, from
// either end; a thing that no fact gives the contents of is still answered by what it is.
TEST_F(SidesAndContents, ContentsLeadAQuestionAboutWhatAThingHolds) {
  const std::vector<std::string> contents = {"Magnesium is found in leafy greens such as spinach.",
                                             "Spinach contains iron, but in a form the body absorbs poorly."};
  for (const char* question : {"What's in spinach?", "what is in spinach", "what does spinach contain",
                               "what's spinach made of", "ingredients of spinach"}) {
    EXPECT_EQ(lead(question, 2), contents) << question;
  }
  EXPECT_EQ(lead("what is in garlic", 1), (std::vector<std::string>{"A garlic is a kind of alliaceous plant."}));
}

}  // namespace
}  // namespace tolvaran::testing
