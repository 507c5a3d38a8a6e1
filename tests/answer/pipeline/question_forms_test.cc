// Common question forms answered on the keyword road over a small dictionary module built as
// the WordNet one is: kinds and broader terms as facts, relation names with their phrases, an
// alias, and words such as "mean", "define", "lower" and "relationship" stored as entities.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/answer/answer_question.h"
#include "src/answer/question/profile_question.h"
#include "tests/answer/support/knowledge_base_fixture.h"

namespace tolvaran::testing {
namespace {


writer::ModuleDescription forms_dictionary_module() {
  writer::ModuleDescription description = module_description(
      "dictionary", {}, {{"camelopard", "giraffe"}},
      {{"IS_A", {"is a", "is a kind of", "kind of"}},
       {"HAS_KIND", {"has kind", "kinds of"}},
       {"CAUSES", {"causes", "leads to"}},
       {"SIMILAR_TO", {"is similar to", "similar to"}},
       {"RELATED_IN_FORM", {"is related in form to", "related in form to"}},
       {"ANTONYM_OF", {"is the opposite of", "opposite of"}}});
  description.facts = {
      stated_fact("giraffe", "IS_A", "ruminant", "A giraffe is a kind of ruminant."),
      stated_fact("okapi", "IS_A", "giraffe", "An okapi is a kind of giraffe."),
      stated_fact("giraffe", "HAS_KIND", "okapi", "A kind of giraffe is an okapi."),
      stated_fact("whale", "IS_A", "cetacean", "A whale is a kind of cetacean."),
      stated_fact("narwhal", "IS_A", "whale", "A narwhal is a kind of whale."),
      stated_fact("bat", "IS_A", "mammal", "A bat is a kind of mammal."),
      stated_fact("cetacean", "IS_A", "mammal", "A cetacean is a kind of mammal."),
      stated_fact("tomato", "IS_A", "fruit", "A tomato is a kind of fruit."),
      stated_fact("acorn", "IS_A", "fruit", "An acorn is a kind of fruit."),
      stated_fact("mean", "IS_A", "average", "A mean is a kind of average."),
      stated_fact("ephemeral", "SIMILAR_TO", "transient", "Ephemeral is similar to transient."),
      stated_fact("gazebo", "IS_A", "building", "A gazebo is a kind of building."),
      stated_fact("define", "RELATED_IN_FORM", "definition",
                  "The verb define is related in form to the noun definition."),
      stated_fact("nostalgia", "IS_A", "longing", "A nostalgia is a kind of longing."),
      stated_fact("meaning", "IS_A", "message", "A meaning is a kind of message."),
      stated_fact("relation", "HAS_KIND", "relationship", "A kind of relation is a relationship."),
      stated_fact("ginger", "IS_A", "herb", "A ginger is a kind of herb."),
      stated_fact("nausea", "IS_A", "symptom", "A nausea is a kind of symptom."),
      stated_fact("lower", "CAUSES", "descend", "To lower causes to descend."),
      stated_fact("garlic", "IS_A", "alliaceous plant", "A garlic is a kind of alliaceous plant."),
      stated_fact("blood pressure", "IS_A", "vital sign", "A blood pressure is a kind of vital sign."),
      stated_fact("prevent", "IS_A", "hinder", "To prevent is a way to hinder."),
      stated_fact("cdc", "IS_A", "agency", "Center for Disease Control and Prevention is a kind of agency."),
      stated_fact("avitaminosis", "HAS_KIND", "scurvy", "A kind of avitaminosis is a scurvy."),
      stated_fact("repel", "ANTONYM_OF", "attract", "Repel is the opposite of attract."),
      stated_fact("mosquito", "IS_A", "insect", "A mosquito is a kind of insect."),
      stated_fact("plant", "IS_A", "organism", "A plant is a kind of organism."),
      stated_fact("build", "IS_A", "make", "To build is a way to make."),
  };
  description.index_facts = true;
  return description;
}

class QuestionForms : public QuestionsTest {
 protected:
  void SetUp() override {
    QuestionsTest::SetUp();
    base_ = load_with_indexes({forms_dictionary_module()});
  }
};

// Definition and copular questions describe their subject before listing kinds of it; a
// question about the kinds still lists them first, each stated of the subject asked about where
// the module states the link from both ends.
TEST_F(QuestionForms, WhatIsAndIsItAskAboutTheSubject) {
  const struct {
    const char* question;
    const char* first;
  } cases[] = {
      {"What is a giraffe?", "A giraffe is a kind of ruminant."},
      {"Is a whale a mammal?", "A whale is a kind of cetacean."},
      {"Is a tomato a fruit?", "A tomato is a kind of fruit."},  // the fact that joins both
      {"What is a kind of giraffe?", "A kind of giraffe is an okapi."},
      {"What is a kind of whale?", "A narwhal is a kind of whale."},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> answer = ask(c.question);
    ASSERT_FALSE(answer.empty()) << c.question;
    EXPECT_EQ(answer.front(), c.first) << c.question;
  }
  EXPECT_TRUE(profile_question(base_, "is a whale a mammal").copular);
  EXPECT_FALSE(profile_question(base_, "what is a whale").copular);
  EXPECT_FALSE(profile_question(base_, "causes of nausea").copular);  // the relation words open it, but no "is"
}

// Dictionary forms ask about the other word; the program's own relationship question asks
// about its two parties; a question's verb is no topic, so facts that share only the verb stay
// out, and nothing is answered when nothing else matches.
TEST_F(QuestionForms, FramingWordsAndVerbsBringNoFactsOfTheirOwn) {
  const struct {
    const char* question;
    const char* first;  // empty: no facts at all
    const char* absent;
  } cases[] = {
      {"What does ephemeral mean?", "Ephemeral is similar to transient.", "mean"},
      {"Define gazebo.", "A gazebo is a kind of building.", "define"},
      {"What is the meaning of nostalgia?", "A nostalgia is a kind of longing.", "meaning"},
      {"What is the relationship between ginger and nausea?", "", "relationship"},
      {"Does garlic lower blood pressure?", "", "lower"},
      {"What prevents scurvy?", "A kind of avitaminosis is a scurvy.", "Prevention"},
      {"What plants repel mosquitoes?", "", "Repel"},
      {"How do I build a solar dehydrator?", "", "build"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> answer = ask(c.question);
    if (*c.first != '\0') {
      ASSERT_FALSE(answer.empty()) << c.question;
      EXPECT_EQ(answer.front(), c.first) << c.question;
    }
    EXPECT_FALSE(mentions(answer, c.absent)) << c.question;
  }
  EXPECT_TRUE(ask("How do I build a solar dehydrator?").empty());
}

TEST_F(QuestionForms, TheRelationshipQuestionCentresOnItsFirstParty) {
  auto answer = answer_question(base_, "What is the relationship between ginger and nausea?", 10, 5);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->concept_map.center, "ginger");
  EXPECT_FALSE(answer->supporting_facts.empty());
  for (const std::string& question : answer->related_questions)
    EXPECT_EQ(question.find("relationship between relationship"), std::string::npos) << question;
}

}  // namespace
}  // namespace tolvaran::testing
