// Questions about risks, asked of a herbal module with cautions and statement groups beside a
// dictionary that knows the same words: every wording leads with the cautions about what it
// asks, the answer reads them, and a group shows the member that says what was asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/answer/answer_question.h"
#include "src/answer/question/profile_question.h"
#include "src/render/answer_layout.h"
#include "src/render/cited_facts.h"
#include "tests/answer/support/herbs_fixture.h"
#include "tests/answer/support/knowledge_base_fixture.h"

namespace tolvaran::testing {
namespace {

// Words that a question about risks uses, as a dictionary knows them.
writer::ModuleDescription risk_words_dictionary() {
  writer::ModuleDescription description =
      module_description("dictionary", {}, {}, {{"IS_A", {"is a kind of"}}, {"RELATED_IN_FORM", {"related in form"}}});
  description.sources = {{"Dictionary", ""}};
  description.facts = {
      fact("pregnancy", "IS_A", "physical condition", "A pregnancy is a kind of physical condition."),
      fact("medicine", "IS_A", "drug", "A medicine is a kind of drug."),
      fact("warfarin", "IS_A", "anticoagulant", "Warfarin is a kind of anticoagulant."),
      fact("tired", "RELATED_IN_FORM", "tiredness", "The adjective tired is related in form to the noun tiredness."),
      fact("pale", "RELATED_IN_FORM", "paleness", "The adjective pale is related in form to the noun paleness."),
      fact("finger", "IS_A", "digit", "A finger is a kind of digit."),
  };
  description.index_facts = true;
  return description;
}

class RiskQuestions : public QuestionsTest {
 protected:
  void SetUp() override {
    QuestionsTest::SetUp();
    base_ = load_with_indexes({herbs_module(), risk_words_dictionary()});
  }

  Answer answer(std::string_view question) {
    Result<Answer> answer = answer_question(base_, question, 10, 0);
    EXPECT_TRUE(answer.has_value()) << question;
    return answer ? std::move(*answer) : Answer{};
  }

  std::vector<CitedFact> citations(std::string_view question) {
    return group_cited_facts(answer(question).supporting_facts);
  }
};

// However a question about risks is worded, it is one, and the caution about what it asks leads;
// a question that names both ends of a caution ("ginger and warfarin") is one too.
TEST_F(RiskQuestions, EveryWordingLeadsWithTheCaution) {
  const struct {
    const char* question;
    const char* lead;
  } cases[] = {
      {"Can I take garlic with warfarin?", kGarlicCaution},
      {"can i take turmeric with warfarin", kTurmericCaution},
      {"Does turmeric interact with warfarin?", kTurmericCaution},
      {"Should I avoid turmeric if I take warfarin?", kTurmericCaution},
      {"Is it ok to take ginger while on warfarin?", kGingerCaution},
      {"ginger and warfarin", kGingerCaution},
      {"Does ginger interfere with any medicine?", kGingerCaution},
      {"what medicines does turmeric interact with", kTurmericCaution},
      {"can garlic cause problems with warfarin", kGarlicCaution},
      {"who should not take garlic", kGarlicCaution},
      {"turmeric with blood thinners", kTurmericCaution},
      // Names misspelt by a letter left out, added, changed or swapped.
      {"wafarin and tumeric safe??", kTurmericCaution},
      {"is garlci ok with warfrin", kGarlicCaution},
      {"can i have a tumeric latte on warfarin", kTurmericCaution},
  };
  for (const auto& c : cases) {
    const Answer reply = answer(c.question);
    EXPECT_TRUE(reply.reading.risks.about_risks) << c.question;
    ASSERT_FALSE(reply.supporting_facts.empty()) << c.question;
    EXPECT_EQ(reply.supporting_facts.front().statement, c.lead) << c.question;
  }
  EXPECT_EQ(profile_question(base_, "ginger and warfarin").intent, QuestionIntent::Risk);
  // Medicines in general are answered by the cautions about particular ones.
  const Answer any_medicine = answer("Does ginger interfere with any medicine?");
  ASSERT_EQ(any_medicine.subjects.size(), 1u);
  EXPECT_EQ(any_medicine.subjects.front().words, "ginger");
  for (const char* question : {"What is garlic good for?", "Does ginger help with nausea?", "ginger and nausea"})
    EXPECT_FALSE(answer(question).reading.risks.about_risks) << question;
  // A word the modules name stays as written, though it is a letter from a name.
  const Answer finger = answer("what is a finger");
  ASSERT_FALSE(finger.subjects.empty());
  EXPECT_EQ(finger.subjects.front().words, "finger");
}

// The herb asked about comes before another herb that shares the circumstance.
TEST_F(RiskQuestions, TheHerbAskedAboutComesFirst) {
  const std::vector<std::string> facts = ask("Is chamomile safe during pregnancy?");
  const auto is_chamomile = [](const std::string& statement) { return statement.starts_with("Chamomile"); };
  ASSERT_TRUE(std::any_of(facts.begin(), facts.end(), is_chamomile));
  const auto first_other = std::find_if_not(facts.begin(), facts.end(), is_chamomile);
  EXPECT_TRUE(std::none_of(first_other, facts.end(), is_chamomile)) << ::testing::PrintToString(facts);
}

// An answer's cautions hold back products named after what they warn about beside what the
// question names.
TEST_F(RiskQuestions, TheAnswerNamesWhatItsCautionsWarnAbout) {
  std::vector<std::string> warned = answer("What is warfarin?").reading.risks.cautioned;
  std::sort(warned.begin(), warned.end());
  EXPECT_EQ(warned, (std::vector<std::string>{"garlic", "ginger", "turmeric"}));
  const Answer garlic = answer("What is garlic good for?");
  EXPECT_FALSE(garlic.reading.risks.about_risks);
  for (const std::string& name : garlic.reading.risks.cautioned) EXPECT_NE(name, "garlic");
}

// A group shows the member that names more of what was asked, cited first by its own source,
// and the yes/no sentence then sees the two subjects joined.
TEST_F(RiskQuestions, AGroupShowsTheMemberThatSaysWhatWasAsked) {
  const std::string question = "Is ginger safe during pregnancy?";
  const Answer reply = answer(question);
  const std::vector<CitedFact> cited = group_cited_facts(reply.supporting_facts);
  const auto pregnancy = std::find_if(cited.begin(), cited.end(),
                                      [](const CitedFact& fact) { return fact.statement == kGingerInPregnancy; });
  ASSERT_NE(pregnancy, cited.end());
  ASSERT_EQ(pregnancy->sources.size(), 2u);  // the group stays one citation with both sources
  EXPECT_EQ(pregnancy->sources.front().title, "Ginger review");
  const AnswerLayout layout = layout_answer(reply.concept_map.center, cited, reply.reading);
  ASSERT_TRUE(layout.summary.has_value());
  EXPECT_TRUE(layout.summary->starts_with(std::to_string(cited.size()) + " statements")) << *layout.summary;

  const std::vector<CitedFact> tired = citations("Why do I feel tired and look pale all the time?");
  ASSERT_FALSE(tired.empty());
  EXPECT_EQ(tired.front().statement, kIronMember);
  // Asked otherwise, the group keeps its own text.
  const std::vector<std::string> plain = ask("What does iron deficiency cause?");
  EXPECT_TRUE(std::find(plain.begin(), plain.end(), "Iron deficiency causes anemia and iron supplements treat it.") !=
              plain.end())
      << ::testing::PrintToString(plain);
}

}  // namespace
}  // namespace tolvaran::testing
