// Intent rules, the remedy flag and the aspect phrase, on tokens and phrases given directly.
#include "src/answer/question/intent_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/answer/question/aspect_phrase.h"
#include "src/answer/question/remedy_flag.h"
#include "src/answer/question/question_frame.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/question/risk_frame.h"
#include "src/answer/question/risk_shape.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

using enum QuestionIntent;

QuestionPhrase phrase_at(std::uint64_t position, bool subject) {
  return QuestionPhrase{
      .words = {"x"}, .alternatives = {}, .position = position, .weight = 1.0f, .is_subject = subject};
}

// Whether the question's frame asks about risks, where no module says what its phrases are.
bool frame_reads_risk(const std::vector<std::string>& tokens) {
  return frame_asks_about_risks(read_question_frame(tokens, {}), {});
}

// `subjects` subject phrases, then `others` leftover phrases.
std::vector<QuestionPhrase> phrases_of(int subjects, int others) {
  std::vector<QuestionPhrase> phrases;
  for (int i = 0; i < subjects; ++i) phrases.push_back(phrase_at(0, true));
  for (int i = 0; i < others; ++i) phrases.push_back(phrase_at(0, false));
  return phrases;
}

TEST(IntentRules, FirstRuleThatHoldsDecides) {
  const struct {
    const char* question;
    int subjects, others;
    const char* hint;  // null: no relation phrase
    QuestionIntent intent;
  } cases[] = {
      {"how many apples", 1, 0, nullptr, Amount},
      {"how much", 0, 1, nullptr, Amount},
      {"garlic rda", 1, 0, nullptr, Amount},
      {"safe doses of garlic", 1, 1, nullptr, Amount},  // rule 2 before rule 3
      {"much how", 1, 1, nullptr, General},
      {"is garlic toxic", 1, 0, nullptr, Risk},
      {"poisonous berries", 1, 0, nullptr, Risk},
      {"why is garlic dangerous", 1, 0, nullptr, Risk},  // before the cause rules
      {"side effects", 1, 0, nullptr, Risk},
      {"effects side", 1, 0, nullptr, Effect},
      {"bad for the liver", 1, 1, nullptr, Risk},
      {"bad liver", 1, 1, nullptr, General},
      {"can i take garlic with warfarin", 2, 0, nullptr, Risk},  // before the yes/no rule
      {"why does ginger interact with warfarin", 2, 0, nullptr, Risk},  // before the cause rules
      {"fruits containing iron", 1, 1, nullptr, Source},
      {"why are foods rich in iron", 1, 1, nullptr, Source},  // before the cause rules
      {"plants", 1, 0, nullptr, General},
      {"iron", 1, 0, "CONTAINED_IN", Source},
      {"iron", 1, 0, "SOURCE_OF", Source},
      {"why iron", 1, 0, "CONTAINS", Source},
      {"iron", 1, 0, "CONTAINS_TRACES", General},  // relation names compare whole
      {"where is iron found in nature", 1, 1, nullptr, Source},
      {"in found", 1, 0, nullptr, General},
      {"what is bread made from", 1, 0, nullptr, Source},
      {"what is bread made of", 1, 0, nullptr, Source},
      {"ingredients of bread", 1, 0, nullptr, Source},
      {"sources of iron", 1, 0, nullptr, Source},
      {"source of iron", 1, 0, nullptr, Source},
      {"iron", 1, 0, "CAUSED_BY", Cause},
      {"iron", 1, 0, "TRIGGERED_BY", Cause},
      {"what caused it", 1, 0, nullptr, Cause},
      {"what garlic", 1, 0, nullptr, Definition},
      {"define garlic", 1, 0, nullptr, Definition},
      {"who garlic", 1, 0, nullptr, Definition},
      {"what is garlic", 1, 1, nullptr, General},  // a leftover phrase stops rule 15
      {"what is garlic", 2, 0, nullptr, General},
      {"what", 1, 0, nullptr, General},  // one token
      {"what does garlic do", 1, 0, nullptr, Effect},
      {"what is the same", 1, 0, nullptr, Definition},  // rule 15 before rule 16
      {"garlic versus onion", 2, 0, nullptr, General},
      {"can garlic compare", 1, 0, nullptr, General},  // rule 16 before rule 17
      {"should i eat garlic", 1, 1, nullptr, Effect},
      {"will it", 1, 1, nullptr, Effect},
      {"and what does it do", 0, 1, nullptr, Effect},
      {"garlic uses", 1, 0, nullptr, Effect},
      {"garlic for colds", 1, 1, "TREATS", Effect},
      {"garlic and the stomach", 1, 1, "DAMAGES", Effect},
      {"garlic", 1, 0, nullptr, General},
      {"", 0, 0, nullptr, General},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> hint = c.hint ? std::optional<std::string>(c.hint) : std::nullopt;
    const std::vector<std::string> tokens = tokenize(c.question);
    EXPECT_EQ(classify_intent(tokens, phrases_of(c.subjects, c.others), hint, frame_reads_risk(tokens)), c.intent)
        << c.question << " / " << (c.hint ? c.hint : "-");
  }
}

// A question about risks in any of the ways people ask it, read from its frame alone; the words
// of other questions, and the same words in other places, do not make one.
TEST(RiskFrame, AsksAboutRisksInAnyWording) {
  const struct {
    const char* question;
    bool risk;
  } cases[] = {
      {"Is garlic safe with warfarin?", true},
      {"side effects of turmeric", true},
      {"is garlic bad for you", true},
      {"Can I take garlic with warfarin?", true},
      {"Can turmeric be taken with garlic?", true},
      {"can ginger be used with warfarin", true},
      {"who should not take turmeric", true},
      {"any reason not to use peppermint oil", true},
      {"can garlic cause problems with blood thinners", true},
      {"can kids take magnesium", true},
      {"can i give my baby chamomile tea", true},
      {"turmeric with blood thinners", true},
      {"can i take turmeric if i am on warfarin", true},
      {"Does turmeric interact with warfarin?", true},
      {"Does ginger interfere with any medicine?", true},
      {"can i mix chamomile and alcohol", true},
      {"can i take magnesium and iron together", true},
      {"Should I avoid turmeric if I take warfarin?", true},
      {"Is it ok to take ginger while on warfarin?", true},
      {"is ginger ok in pregnancy", true},
      {"is it okay to drink peppermint tea while pregnant", true},
      {"Is chamomile fine during pregnancy?", true},
      {"can you take too much zinc", true},
      {"zinc overdose", true},
      {"is it bad to take zinc every day", true},
      // The nouns and adjectives of caution.
      {"what are the cautions for ginger", true},
      {"downsides of ginger", true},
      {"what to be careful of with turmeric", true},
      {"any drawbacks to turmeric capsules", true},
      {"hazards of taking garlic pills every day", true},
      // A warning asked for in two words.
      {"turmeric capsules, any red flags", true},
      {"what should i watch out for when taking ginger", true},
      // A name no module knows may be a medicine beside what is taken, but not what a doing other
      // than taking is done with, where nothing is taken.
      {"ginger tea with xarelto", true},
      {"which tea goes with xarelto", true},
      {"what tea should i drink with xarelto", true},
      {"how do i use turmeric with xarelto", true},
      {"how do i brew ginger tea with a french press", false},
      {"how to dry chamomile flowers with a dehydrator", false},
      {"a red sore throat, what helps", false},
      {"how do i watch my iron levels", false},
      {"What is garlic good for?", false},
      {"Does ginger help with nausea?", false},
      {"can i take ginger for nausea", false},
      {"what is a mixer", false},
      {"with garlic take", false},
      {"ok what is garlic", false},
      {"how much zinc per day", false},
      {"what helps with stomach problems", false},
      {"why can i not sleep", false},
      {"do kids like spinach", false},
      {"what medicine helps with nausea", false},
      {"what is a drug", false},
      {"what vitamins do kids take", false},
  };
  for (const auto& c : cases) EXPECT_EQ(frame_reads_risk(tokenize(c.question)), c.risk) << c.question;
}

// An opening "can't" asks only where its subject follows; without one it says what the asker
// cannot do, as a yes/no question about stopping or taking would not.
TEST(RiskFrame, AnOpeningCantWithoutItsSubjectAsksNothing) {
  for (const char* question : {"can't stop worrying, anything natural", "cant sleep, what helps"})
    EXPECT_FALSE(read_question_frame(question_tokens(question), {}).yes_no) << question;
  for (const char* question : {"can't i take zinc with iron", "can i stop taking ginger"})
    EXPECT_TRUE(read_question_frame(question_tokens(question), {}).yes_no) << question;
}

// An amount is a number with a unit, or words that ask one; a time of day is none.
TEST(RiskShape, AnAmountIsNoTimeOfDay) {
  const struct {
    const char* question;
    bool amount;
  } cases[] = {
      {"is 2000mg of vitamin c too much", true},
      {"3 capsules a day", true},
      {"starting iron tablets at 70 years old", true},
      {"what is the most zinc per day", true},
      {"how much magnesium", true},
      {"i wake at 3am every night", false},
      {"awake till 4", false},
      {"up at 2 in the morning", false},
      {"start at 20 mg", true},
      {"at 9 years old", true},
      {"asleep by 10 pm", false},
      {"cramps most nights", false},
  };
  for (const auto& c : cases) EXPECT_EQ(names_amount(tokenize(c.question)), c.amount) << c.question;
}

TEST(RemedyFlag, OneSubjectAfterAHelpWordAndNoAspectWord) {
  const struct {
    const char* question;
    std::vector<QuestionPhrase> phrases;
    bool seeks;
  } cases[] = {
      {"what is good for headaches", {phrase_at(4, true), phrase_at(2, false)}, true},
      {"what calms my nerves", {phrase_at(3, true)}, true},
      {"what are the benefits of ginger for headaches", {phrase_at(7, true), phrase_at(5, false)}, false},
      {"headaches remedy", {phrase_at(0, true)}, false},  // nothing before the subject
      {"what is headaches", {phrase_at(2, true)}, false},
      {"help for headaches and colds", {phrase_at(2, true), phrase_at(4, true)}, false},
      {"remedy against", {phrase_at(96, true)}, true},  // a position past the tokens reads them all
      {"help", {phrase_at(1, false)}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(seeks_remedy(tokenize(c.question), c.phrases), c.seeks) << c.question;
  // Subjects that may all be conditions may be two troubles helped together.
  const std::vector<QuestionPhrase> two = {phrase_at(2, true), phrase_at(4, true)};
  EXPECT_TRUE(seeks_remedy(tokenize("help for headaches and colds"), two, true));
  // Help asked after the trouble for what stands for it; not for something else named.
  const std::vector<QuestionPhrase> first = {phrase_at(0, true)};
  EXPECT_TRUE(seeks_remedy(tokenize("headaches most nights, whats good for that"), first, true));
  EXPECT_FALSE(seeks_remedy(tokenize("headaches most nights, whats good for dinner"), first, true));
  EXPECT_TRUE(seeks_remedy(tokenize("headaches most nights, what supplement?"), first, true));
  // A word of help that ends the question after what asks: "..., whats good?".
  EXPECT_TRUE(seeks_remedy(tokenize("headaches most nights, what is good?"), first, true));
  EXPECT_TRUE(seeks_remedy(tokenize("headaches most nights, which is best"), first, true));
  EXPECT_FALSE(seeks_remedy(tokenize("headaches most nights, what is the reason"), first, true));
}

TEST(AspectPhrase, OnlyRiskAndAmountGetOne) {
  for (QuestionIntent intent : {General, Effect, Cause, Source, Definition, static_cast<QuestionIntent>(200)}) {
    EXPECT_FALSE(make_aspect_phrase(intent, 3)) << static_cast<int>(intent);
  }
  const auto risk = make_aspect_phrase(Risk, 7);
  ASSERT_TRUE(risk);
  EXPECT_EQ(risk->words, std::vector<std::string>{"side"});
  EXPECT_EQ(risk->position, 7u);
  EXPECT_EQ(risk->weight, 0.3f);
  EXPECT_FALSE(risk->is_subject);
  ASSERT_EQ(risk->alternatives.size(), 1u);
  EXPECT_EQ(risk->alternatives[0].size(), 40u);
  const auto amount = make_aspect_phrase(Amount, 0);
  ASSERT_TRUE(amount);
  EXPECT_EQ(amount->words, std::vector<std::string>{"dose"});
  ASSERT_EQ(amount->alternatives.size(), 1u);
  EXPECT_EQ(amount->alternatives[0].size(), 25u);
}

}  // namespace
}  // namespace tolvaran
