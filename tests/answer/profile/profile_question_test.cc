// Whole-question profiles over a loaded knowledge base.
#include "src/answer/question/profile_question.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/answer/question/question_word_lists.h"
#include "src/answer/words/amount_words.h"
#include "tests/answer/support/knowledge_base_fixture.h"
#include "tests/answer/support/phrase_text.h"

namespace tolvaran::testing {
namespace {

using enum QuestionIntent;

class ProfileQuestionTest : public KnowledgeBaseTest {
 protected:
  void SetUp() override {
    KnowledgeBaseTest::SetUp();
    base_ = load({module_description("foods",
                              {"turmeric", "headaches", "garlic", "iron", "health benefits", "salt and pepper",
                               "salt and salt", "salt vs salt"},
                              {{"perks", "benefits"}})});
  }
  KnowledgeBase base_;
};

// The examples assume that the stored names are the only matches and that no run of words is
// a relation phrase (the module has no relations).
TEST_F(ProfileQuestionTest, ExampleQuestions) {
  const struct {
    const char* question;
    std::vector<std::string> phrases;
    QuestionIntent intent;
    bool seeks_remedy;
  } cases[] = {
      {"how much turmeric per day",
       {"turmeric@2=1S", "much@1=0.1", "per@3=0.6", "day@4=0.1", "dose@5=0.3+25"},
       Amount,
       false},
      {"is turmeric safe", {"turmeric@1=1S", "safe@2=0.1", "side@3=0.3+40"}, Risk, false},
      {"side effects of turmeric", {"turmeric@3=1S", "side@0=0.1", "effects@1=0.1", "side@4=0.3+40"}, Risk, false},
      {"why do onions make you cry", {"why@0=0.1", "onions@2=1S", "make@3=0.1", "cry@5=1S"}, Cause, false},
      {"what is turmeric", {"turmeric@2=1S"}, Definition, false},
      {"what does turmeric do", {"turmeric@2=1S"}, Effect, false},
      {"what is good for headaches", {"headaches@4=1S", "good@2=0.1"}, Effect, true},
      {"what are the benefits of ginger for headaches",
       {"headaches@7=1S", "benefits@3=0.1", "ginger@5=0.6"},
       Effect,
       false},
      {"foods high in iron", {"iron@3=1S", "foods@0=0.1", "high@1=0.1"}, Source, false},
      {"high in iron", {"iron@2=1S", "high@0=0.1"}, General, false},
      {"what is the difference between garlic and turmeric",
       {"garlic@5=1S", "turmeric@7=1S", "difference@3=0.1", "between@4=0.1"},
       General,
       false},
      {"salt and pepper", {"salt@0=1S", "pepper@2=1S"}, General, false},
      // The separator after the kept run is covered; the repeated run adds nothing.
      {"salt and salt", {"salt@0=1S"}, General, false},
      {"salt vs salt", {"salt@0=1S"}, General, false},
      // A match named like an aspect is no subject; its words are leftovers.
      {"what are the health benefits of garlic", {"garlic@6=1S", "health@3=0.1", "benefits@4=0.1"}, Effect, false},
      // Decided by the entity's name, not by the words matched: "perks" names "benefits".
      {"perks of garlic", {"garlic@2=1S", "perks@0=0.6"}, General, false},
      // Only filler words: promotion at threshold 0 makes every phrase a subject.
      {"really great thing", {"really@0=1S", "great@1=1S", "thing@2=1S"}, General, false},
      // No rule names the intent, but the question asks what helps its subject.
      {"remedy for headaches", {"headaches@2=1S", "remedy@0=0.1"}, Effect, true},
      {"", {}, General, false},
  };
  for (const auto& c : cases) {
    const QuestionProfile profile = profile_question(base_, c.question);
    EXPECT_EQ(phrase_texts(profile.phrases), c.phrases) << c.question;
    EXPECT_EQ(profile.intent, c.intent) << c.question;
    EXPECT_EQ(profile.seeks_remedy, c.seeks_remedy) << c.question;
    EXPECT_FALSE(profile.relation_hint) << c.question;
  }
}

TEST_F(ProfileQuestionTest, AspectPhrasesAcceptTheirWordLists) {
  const QuestionProfile amount = profile_question(base_, "how much turmeric per day");
  const QuestionProfile risk = profile_question(base_, "is turmeric safe");
  ASSERT_FALSE(amount.phrases.empty());
  ASSERT_FALSE(risk.phrases.empty());
  ASSERT_EQ(amount.phrases.back().alternatives.size(), 1u);
  ASSERT_EQ(risk.phrases.back().alternatives.size(), 1u);
  for (std::string_view word : kAmountUnitWords) EXPECT_TRUE(amount.phrases.back().alternatives[0].contains(word));
  for (std::string_view word : kRiskAspectWords) EXPECT_TRUE(risk.phrases.back().alternatives[0].contains(word));
}

TEST_F(ProfileQuestionTest, OnlyTheFirst96TokensCount) {
  std::string filler;
  for (int i = 0; i < 94; ++i) filler += "word ";
  EXPECT_EQ(profile_question(base_, filler + "garlic dose").intent, Amount);        // "dose" is token 96
  EXPECT_EQ(profile_question(base_, filler + "garlic word dose").intent, General);  // "dose" is token 97
}

TEST_F(ProfileQuestionTest, LeftoverWordsStopAt24Phrases) {
  std::string question;
  for (int i = 1; i <= 30; ++i) question += fmt::format("word{} ", i);
  std::vector<std::string> expected;
  for (int i = 1; i <= 24; ++i) expected.push_back(fmt::format("word{}@{}=1S", i, i - 1));
  EXPECT_EQ(phrase_texts(profile_question(base_, question).phrases), expected);

  // Subject phrases count towards the 24.
  EXPECT_EQ(profile_question(base_, "garlic turmeric " + question).phrases.size(), 24u);
}

TEST_F(ProfileQuestionTest, OddQuestionsGiveSmallProfiles) {
  std::string huge;
  while (huge.size() < 100 * 1024) huge += "turmeric, is it safe?? ";
  std::string many_words;
  for (int i = 0; i < 200; ++i) many_words += fmt::format("w{} ", i);
  const std::string inputs[] = {
      "",   "?!... ;;; ---", "the of and is what who", "\xff\xfe\xc3 \xed\xa0\x80",
      huge, many_words,      std::string(5000, 'a'),
  };
  for (const std::string& question : inputs) {
    const QuestionProfile profile = profile_question(base_, question);
    EXPECT_LE(profile.phrases.size(), 25u);
    for (const QuestionPhrase& phrase : profile.phrases) EXPECT_LE(phrase.position, 96u);
  }
  for (const std::string& question : {inputs[0], inputs[1], inputs[2], inputs[3]}) {
    const QuestionProfile profile = profile_question(base_, question);
    EXPECT_TRUE(profile.phrases.empty()) << question;
    EXPECT_EQ(profile.intent, General) << question;
    EXPECT_FALSE(profile.seeks_remedy) << question;
  }
  EXPECT_EQ(phrase_texts(profile_question(base_, huge).phrases),
            (std::vector<std::string>{"turmeric@0=1S", "safe@3=0.1", "side@96=0.3+40"}));
}

TEST_F(ProfileQuestionTest, RelationPhraseGivesTheHint) {
  const KnowledgeBase base = load({module_description("causes", {"headaches", "garlic"}, {},
                                               {{"CAUSES", {"leads to"}}, {"TREATS_CONDITION", {"helps with"}}})});
  const struct {
    const char* question;
    const char* hint;
    std::uint64_t start;
    std::vector<std::string> phrases;
    QuestionIntent intent;
  } cases[] = {
      {"what leads to headaches", "CAUSES", 1, {"headaches@3=1S", "leads@1=0.5"}, Cause},
      // A relation name is a relation phrase of its own ("CAUSES" reads as "causes").
      {"what causes headaches", "CAUSES", 1, {"headaches@2=1S", "causes@1=0.5"}, Cause},
      {"garlic helps with headaches", "TREATS_CONDITION", 1, {"garlic@0=1S", "headaches@3=1S", "helps@1=0.5"}, Effect},
  };
  for (const auto& c : cases) {
    const QuestionProfile profile = profile_question(base, c.question);
    EXPECT_EQ(profile.relation_hint, std::optional<std::string>(c.hint)) << c.question;
    EXPECT_EQ(profile.relation_start, c.start) << c.question;
    EXPECT_EQ(phrase_texts(profile.phrases), c.phrases) << c.question;
    EXPECT_EQ(profile.intent, c.intent) << c.question;
  }
}

// Words that only frame the question name no subject: dictionary words, "relationship" before
// "between", a measure after "how", and the question's verb where a module names the verb as an entity. Nothing else
// changes where they stand alone.
TEST_F(ProfileQuestionTest, FramingWordsAndTheQuestionsVerbAreNoSubjects) {
  const KnowledgeBase base = load({module_description(
      "words", {"mean", "meaning", "define", "ephemeral", "gazebo", "nostalgia", "relationship", "ginger", "nausea",
                "garlic", "lower", "blood pressure", "prevent", "scurvy", "plants", "repel", "mosquitoes", "store",
                "potatoes", "build", "hamlet", "wrote", "cure", "tall", "everest", "feel", "tired", "look", "pale",
                "all the time", "always", "am", "night", "sleep", "ok", "zinc", "day", "affect", "effect", "dangerous",
                "harmful", "happy", "words", "cramps", "magnesium", "happens", "word", "get rid of", "headache", "very",
                "way", "say", "saying", "synonyms", "recommend", "please", "suggest"})});
  const struct {
    const char* question;
    std::vector<std::string> phrases;
    QuestionIntent intent;
  } cases[] = {
      {"what does ephemeral mean", {"ephemeral@2=1S", "mean@3=0.1"}, Definition},
      {"define gazebo", {"gazebo@1=1S", "define@0=0.1"}, Definition},
      {"what is the meaning of nostalgia", {"nostalgia@5=1S", "meaning@3=0.1"}, Definition},
      {"what is meaning", {"meaning@2=1S"}, Definition},  // alone, it is what is asked about
      {"what is the relationship between ginger and nausea",
       {"ginger@5=1S", "nausea@7=1S", "relationship@3=0.1", "between@4=0.1"},
       General},
      {"what is a relationship", {"relationship@3=1S"}, Definition},
      {"does garlic lower blood pressure", {"blood pressure@3=1S", "garlic@1=1S", "lower@2=0.5"}, Effect},
      {"what prevents scurvy", {"scurvy@2=1S", "prevents@1=0.5"}, Effect},
      {"what plants repel mosquitoes", {"plants@1=1S", "mosquitoes@3=1S", "repel@2=0.5"}, General},
      {"how do i store potatoes", {"potatoes@4=1S", "store@3=0.5"}, General},
      {"who wrote hamlet", {"hamlet@2=1S", "wrote@1=0.5"}, General},
      // With no other entity, the words left over are asked about instead of the verb.
      {"how do i build a solar dehydrator", {"build@3=0.5", "solar@5=1S", "dehydrator@6=1S"}, General},
      {"how do i build", {"build@3=1S"}, General},
      // A verb of several words there too, its weak first word aside.
      {"how do i get rid of a headache", {"headache@7=1S", "get@3=0.5", "rid@4=0.5"}, General},
      {"what is a cure", {"cure@3=1S"}, Definition},
      // A measure after "how" is what the question asks of its subject.
      {"how tall is everest", {"everest@3=1S", "tall@1=0.1"}, General},
      {"what is tall", {"tall@2=1S"}, Definition},
      // How the asker feels, how often and when: none of it is asked about.
      {"why do i feel tired and look pale all the time",
       {"tired@4=1S", "pale@7=1S", "why@0=0.1", "feel@3=0.1", "look@6=0.1", "all@8=0.1", "time@10=0.1"},
       Cause},
      {"why am i always so tired", {"tired@5=1S", "why@0=0.1", "am@1=0.1", "always@3=0.1"}, Cause},
      {"feel tired all the time", {"tired@1=1S", "feel@0=0.1", "all@2=0.1", "time@4=0.1"}, General},
      {"what does feel mean", {"feel@2=1S", "mean@3=0.1"}, Definition},
      // The time of a time frame is no subject, but facts may name it ("night time leg cramps").
      {"i can't sleep at night, what can i take", {"sleep@3=1S", "night@5=0.6", "take@9=0.1"}, Effect},
      {"why do i get cramps at night", {"cramps@4=1S", "why@0=0.1", "get@3=0.1", "night@6=0.6"}, Cause},
      // Questions about risks: "too much" and "ok" are the aspect asked about.
      {"what happens if you take too much magnesium",
       {"magnesium@7=1S", "happens@1=0.1", "take@4=0.1", "too@5=0.1", "much@6=0.1", "side@8=0.3+40"}, Risk},
      {"is it possible to take too much zinc",
       {"zinc@7=1S", "possible@2=0.1", "take@4=0.1", "too@5=0.1", "much@6=0.1", "side@8=0.3+40"}, Risk},
      {"can zinc be taken with magnesium", {"zinc@1=1S", "magnesium@5=1S", "taken@3=0.1", "side@6=0.3+40"}, Risk},
      {"is it ok to take zinc every day",
       {"zinc@5=1S", "ok@2=0.1", "take@4=0.1", "every@6=0.1", "day@7=0.1", "side@8=0.3+40"}, Risk},
      // The sides of a comparison, though "affect" is an action verb and "effect" an aspect word.
      {"difference between affect and effect",
       {"affect@2=1S", "effect@4=1S", "difference@0=0.1", "between@1=0.1"},
       General},
      // Asked about risks, a risk word beside what is named is the aspect; alone, it is asked about.
      {"is ginger dangerous", {"ginger@1=1S", "dangerous@2=0.1", "side@3=0.3+40"}, Risk},
      {"is it harmful to take zinc", {"harmful@2=0.1", "zinc@5=1S", "take@4=0.1", "side@6=0.3+40"}, Risk},
      {"what is the opposite of dangerous", {"dangerous@5=1S", "opposite@3=0.6", "side@6=0.3+40"}, Risk},
      {"words that mean happy", {"happy@3=1S", "words@0=0.1", "mean@2=0.1"}, General},
      // Other frames that ask for other words, and a degree word right after one.
      {"a word that means very happy", {"happy@5=1S", "word@1=0.1", "means@3=0.1", "very@4=0.1"}, General},
      {"another way to say happy", {"happy@4=1S", "another@0=0.1", "way@1=0.1", "say@3=0.1"}, General},
      {"other ways of saying happy", {"happy@4=1S", "other@0=0.1", "ways@1=0.1", "saying@3=0.1"}, General},
      {"synonyms happy", {"happy@1=1S", "synonyms@0=0.1"}, General},
      {"very happy", {"very@0=1S", "happy@1=1S"}, General},
      {"what does the word ephemeral mean", {"ephemeral@4=1S", "word@3=0.1", "mean@5=0.1"}, General},
      // The word a dictionary question asks about is its subject, though it is an aspect word.
      {"what does effect mean", {"effect@2=1S", "mean@3=0.1"}, Definition},
      {"meaning of effect", {"effect@2=1S", "meaning@0=0.1"}, Definition},
      // What helps a condition is no definition of it.
      {"what to have at night for nausea", {"nausea@6=1S"}, Effect},
      // Words that only ask, though the dictionary holds them.
      {"recommend something for nausea please",
       {"nausea@3=1S", "recommend@0=0.1", "something@1=0.6", "please@4=0.1"},
       Effect},
      {"please suggest something for nausea",
       {"nausea@4=1S", "please@0=0.1", "suggest@1=0.1", "something@2=0.6"},
       Effect},
  };
  for (const auto& c : cases) {
    const QuestionProfile profile = profile_question(base, c.question);
    EXPECT_EQ(phrase_texts(profile.phrases), c.phrases) << c.question;
    EXPECT_EQ(profile.intent, c.intent) << c.question;
  }
}

// Which questions set two things side by side, and which copular questions ask what a thing is:
// "is x the same as y" and "x or y" compare two things, not ask whether one is a kind of the
// other; "differ" between them is the question's verb; "the same time" compares nothing.
TEST_F(ProfileQuestionTest, TwoSidedReadings) {
  const KnowledgeBase base =
      load({module_description("things",
                               {"cold", "influenza", "tomato", "fruit", "crocodile", "alligator", "differ", "zinc",
                                "iron", "salt", "pepper"},
                               {{"flu", "influenza"}}, {{"IS_A", {"is a"}}})});
  const struct {
    const char* question;
    std::vector<std::string> subjects;
    bool two_sided;
    bool compares;
    bool copular;
  } cases[] = {
      {"is a cold the same as the flu", {"cold", "flu"}, true, true, false},
      {"is cold the same as flu", {"cold", "flu"}, true, true, false},
      {"are a cold and the flu the same", {"cold", "flu"}, true, true, false},
      {"cold vs flu", {"cold", "flu"}, true, true, false},
      {"flu or cold", {"flu", "cold"}, true, true, false},
      {"is it a cold or the flu", {"cold", "flu"}, true, true, false},
      {"how does a crocodile differ from an alligator", {"crocodile", "alligator"}, true, true, false},
      {"is a tomato a fruit", {"tomato", "fruit"}, false, false, true},
      {"salt and pepper", {"salt", "pepper"}, false, false, false},
      {"can i take zinc and iron at the same time", {"zinc", "iron"}, false, false, false},
      {"zinc or iron or salt", {"zinc", "iron", "salt"}, false, false, false},
  };
  for (const auto& c : cases) {
    const QuestionProfile profile = profile_question(base, c.question);
    std::vector<std::string> subjects;
    for (const QuestionPhrase& phrase : select_subject_phrases(profile.phrases)) subjects.push_back(join_tokens(phrase.words));
    EXPECT_EQ(subjects, c.subjects) << c.question;
    EXPECT_EQ(profile.two_sided, c.two_sided) << c.question;
    EXPECT_EQ(profile.compares, c.compares) << c.question;
    EXPECT_EQ(profile.copular, c.copular) << c.question;
    // A comparison keeps no copular reading: no relation to look for, no kind to reach.
    if (c.compares) {
      EXPECT_FALSE(profile.relation_hint) << c.question;
      EXPECT_TRUE(profile.kind_hint.empty()) << c.question;
    }
  }
}

// A question about what a thing holds names that thing, and the word of its form ("made",
// "ingredients", "contain") is no second subject; what is found in a thing is asked the other
// way round.
TEST_F(ProfileQuestionTest, ContentsQuestions) {
  const KnowledgeBase base = load(
      {module_description("foods", {"spinach", "garlic", "made", "ingredient", "hummus", "iron", "contain", "food"})});
  const struct {
    const char* question;
    std::vector<std::string> subjects;
    bool asks_contents;
  } cases[] = {
      {"What's in spinach?", {"spinach"}, true},
      {"what is in garlic", {"garlic"}, true},
      {"what does spinach contain", {"spinach"}, true},
      {"what's spinach made of", {"spinach"}, true},
      {"ingredients of hummus", {"hummus"}, true},
      {"what are the ingredients in hummus", {"hummus"}, true},
      {"what is spinach", {"spinach"}, false},
      {"which foods contain iron", {"iron"}, false},
      {"what is made from spinach", {"made", "spinach"}, false},
  };
  for (const auto& c : cases) {
    const QuestionProfile profile = profile_question(base, c.question);
    std::vector<std::string> subjects;
    for (const QuestionPhrase& phrase : select_subject_phrases(profile.phrases)) subjects.push_back(join_tokens(phrase.words));
    EXPECT_EQ(subjects, c.subjects) << c.question;
    EXPECT_EQ(profile.asks_contents, c.asks_contents) << c.question;
  }
}

TEST(SelectSubjectPhrases, SubjectsByPositionKeepingListOrderOnTies) {
  const auto phrase = [](const char* word, std::uint64_t position, bool subject) {
    return QuestionPhrase{
        .words = {word}, .alternatives = {}, .position = position, .weight = 1.0f, .is_subject = subject};
  };
  const std::vector<QuestionPhrase> phrases = {phrase("a", 5, true), phrase("b", 2, false), phrase("c", 1, true),
                                               phrase("d", 5, true), phrase("e", 0, false)};
  std::vector<std::string> order;
  for (const QuestionPhrase& p : select_subject_phrases(phrases)) order.push_back(p.words[0]);
  EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "d"}));
  EXPECT_TRUE(select_subject_phrases({}).empty());
}

}  // namespace
}  // namespace tolvaran::testing
