// What a question is about, asked of a herbal module beside a dictionary shaped as the real one
// is: circumstances (a meal, a time, a journey, an occasion, a person) stay circumstances, and a
// word the herbal module does not hold reaches what it holds through the dictionary's own links,
// shown beside the facts they led to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/answer/answer_question.h"
#include "src/answer/question/profile_question.h"
#include "tests/answer/support/herbs_fixture.h"
#include "tests/answer/support/knowledge_base_fixture.h"

namespace tolvaran::testing {
namespace {

constexpr const char* kQueasyLink = "A kind of nausea is queasiness.";
constexpr const char* kStomachacheLink = "Stomachache is part of indigestion.";

// Words around remedy questions and everyday names of conditions, with the links a dictionary
// files them under. The distracting shapes of the real data: every kind word has its own broader
// terms ("a meal is a kind of food"), a link runs both ways ("a kind of nausea is queasiness"),
// an adjective reaches its noun only by its form, and the everyday name has facts of its own that
// say nothing of remedies ("A stomachache is a kind of ache").
writer::ModuleDescription everyday_dictionary() {
  writer::ModuleDescription description = module_description(
      "dictionary", {}, {},
      {{"IS_A", {"is a kind of"}}, {"HAS_KIND", {"a kind of"}}, {"PART_OF", {"is part of"}},
       {"RELATED_IN_FORM", {"related in form"}}});
  description.sources = {{"Dictionary", ""}};
  description.facts = {
      fact("queasiness", "IS_A", "nausea", "Queasiness is a kind of nausea."),
      fact("nausea", "HAS_KIND", "queasiness", kQueasyLink),
      fact("queasy", "RELATED_IN_FORM", "queasiness", "The adjective queasy is related in form to the noun queasiness."),
      fact("stomachache", "PART_OF", "indigestion", kStomachacheLink),
      fact("stomachache", "IS_A", "ache", "A stomachache is a kind of ache."),
      fact("car sickness", "IS_A", "motion sickness", "Car sickness is a kind of motion sickness."),
      fact("motion sickness", "IS_A", "nausea", "Motion sickness is a kind of nausea."),
      fact("dinner", "IS_A", "meal", "Dinner is a kind of meal."),
      fact("meal", "IS_A", "food", "A meal is a kind of food."),
      fact("meal", "HAS_KIND", "dinner", "A kind of meal is dinner."),
      fact("night", "IS_A", "time period", "A night is a kind of time period."),
      fact("trip", "IS_A", "journey", "A trip is a kind of journey."),
      fact("wedding", "IS_A", "ceremony", "A wedding is a kind of ceremony."),
      fact("husband", "IS_A", "person", "A husband is a kind of person."),
      fact("doctor", "IS_A", "person", "A doctor is a kind of person."),
      fact("honey", "IS_A", "food", "Honey is a kind of food."),
      fact("tea", "IS_A", "food", "Tea is a kind of food."),
  };
  description.index_facts = true;
  return description;
}

class QuestionTopics : public QuestionsTest {
 protected:
  void SetUp() override {
    QuestionsTest::SetUp();
    base_ = load_with_indexes({herbs_module(), everyday_dictionary()});
  }

  std::vector<std::string> facts_of(std::string_view question) {
    Result<Answer> answer = answer_question(base_, question, 10, 0);
    EXPECT_TRUE(answer.has_value()) << question;
    return answer ? statements(answer->supporting_facts) : std::vector<std::string>{};
  }
};

bool leads_with_remedy(const std::vector<std::string>& facts, std::string_view remedy) {
  const auto end = facts.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, facts.size()));
  return std::any_of(facts.begin(), end, [remedy](const std::string& fact) { return fact.starts_with(remedy); });
}

// The same remedy question keeps its answer whatever surrounds it: a meal, a time, a journey, an
// occasion, a person.
TEST_F(QuestionTopics, CircumstancesNeverLeadTheAnswer) {
  const char* questions[] = {
      "what helps with nausea",
      "nausea after every dinner, what can i take",
      "what can i take for nausea at night",
      "i get nausea on long car trips, anything that helps",
      "what can i take for nausea before my wedding",
      "my husband has nausea, what can he take",
      "nausea lately, anything natural?",
  };
  for (const char* question : questions) {
    const std::vector<std::string> facts = facts_of(question);
    EXPECT_TRUE(leads_with_remedy(facts, "Ginger")) << question << ": " << ::testing::PrintToString(facts);
    for (const std::string& fact : facts) {
      EXPECT_FALSE(fact.starts_with("A kind of meal") || fact.starts_with("Dinner is") || fact.starts_with("A night") ||
                   fact.starts_with("A wedding") || fact.starts_with("A husband"))
          << question << ": " << fact;
    }
  }
  // Alone, a circumstance is what the question is about.
  const std::vector<std::string> dinner = facts_of("what is dinner");
  ASSERT_FALSE(dinner.empty());
  EXPECT_EQ(dinner.front(), "Dinner is a kind of meal.");
}

// A word that no remedy fact speaks of reaches one that does through the dictionary's links, and
// the link follows the facts it led to.
TEST_F(QuestionTopics, EverydayWordsReachWhatTheModulesHoldThroughTheirLinks) {
  const struct {
    const char* question;
    const char* remedy;
    const char* link;
  } cases[] = {
      {"what helps with queasy", "Ginger", "The adjective queasy is related in form to the noun queasiness."},
      {"what helps with a stomachache", "Ginger can help with indigestion", kStomachacheLink},
      {"car sickness, anything natural?", "Ginger", "Car sickness is a kind of motion sickness."},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> facts = facts_of(c.question);
    EXPECT_TRUE(leads_with_remedy(facts, c.remedy)) << c.question << ": " << ::testing::PrintToString(facts);
    const auto link = std::find(facts.begin(), facts.end(), c.link);
    ASSERT_NE(link, facts.end()) << c.question << ": " << ::testing::PrintToString(facts);
    EXPECT_GE(link - facts.begin(), 1) << c.question;
  }
  // A word asked about for itself is answered by its own facts: no walk.
  const std::vector<std::string> defined = facts_of("what is a stomachache");
  ASSERT_FALSE(defined.empty());
  EXPECT_TRUE(defined.front().starts_with("Stomachache") || defined.front().starts_with("A stomachache"))
      << ::testing::PrintToString(defined);
}

// Where the frame asks for what a remedy is for, the phrase is read as a condition, and a
// circumstance of no known kind right before another ("long car trips") goes with it.
TEST_F(QuestionTopics, ThePlaceInTheFrameDecidesTheReading) {
  const QuestionProfile profile = profile_question(base_, "i get nausea on long car trips, anything that helps");
  EXPECT_TRUE(profile.seeks_remedy);
  const auto subjects = select_subject_phrases(profile.phrases);
  ASSERT_EQ(subjects.size(), 1u);
  EXPECT_EQ(subjects.front().get().words, (std::vector<std::string>{"nausea"}));
  // "says" after a person is how the question is told, not a subject.
  const QuestionProfile told = profile_question(base_, "my doctor says i have nausea, is there anything herbal");
  const auto told_subjects = select_subject_phrases(told.phrases);
  ASSERT_EQ(told_subjects.size(), 1u);
  EXPECT_EQ(told_subjects.front().get().words, (std::vector<std::string>{"nausea"}));
}

}  // namespace
}  // namespace tolvaran::testing
