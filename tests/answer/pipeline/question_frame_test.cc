// The frame of a question read once: who takes something, what it is taken with or in, and
// whether the question asks about risks, over a herbal module and a dictionary that holds the
// everyday senses nobody means ("mum" the adjective, "kid" the goat, "cramp" the clamp, "pill" the
// contraceptive, blood poisoning, paint thinner).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "src/answer/answer_question.h"
#include "src/answer/question/profile_question.h"
#include "src/answer/question/question_frame.h"
#include "src/answer/words/question_tokens.h"
#include "tests/answer/support/herbs_fixture.h"
#include "tests/answer/support/knowledge_base_fixture.h"

namespace tolvaran::testing {
namespace {

writer::FactDescription kind_of(std::string narrower, std::string broader) {
  std::string statement = "A " + narrower + " is a kind of " + broader + ".";
  return fact(std::move(narrower), "IS_A", std::move(broader), std::move(statement));
}

// A dictionary with the senses that mislead: each word's own entity is the sense nobody means in
// these questions, and its other senses stand under other names.
writer::ModuleDescription distracting_dictionary() {
  writer::ModuleDescription description = module_description(
      "dictionary", {}, {{"mum (noun)", "mother"}, {"coumadin", "warfarin"}, {"medication", "medicine"},
                         {"he", "helium"}, {"cold (noun)", "common cold"}, {"throw up", "vomit (excrete)"},
                         {"capital of japan", "Tokyo"}, {"come on", "appear"}, {"mess up", "botch"},
                         {"upset stomach", "indigestion"}, {"capital of canada", "ottawa (national capital)"},
                         {"berlin (noun)", "berlin (limousine)"}},
      {{"IS_A", {"is a kind of"}}, {"SIMILAR_TO", {"is similar to"}}, {"OPPOSITE_OF", {"is the opposite of"}},
       {"RELATED_IN_FORM", {"related in form"}}, {"PART_OF", {"is part of"}}, {"CONTAINS", {"contains"}},
       {"CONTAINED_IN", {"is a substance in"}}, {"HAS_VALUE", {"can be"}}, {"EQUIVALENT_TO", {"another word for"}}});
  description.sources = {{"Dictionary", ""}};
  description.facts = {
      fact("mum", "SIMILAR_TO", "uncommunicative", "Mum is similar to uncommunicative."),
      kind_of("mother", "parent"),
      kind_of("parent", "person"),
      kind_of("kid", "goat"),
      kind_of("kid (leather)", "leather"),
      kind_of("child", "juvenile"),
      kind_of("juvenile", "person"),
      kind_of("toddler", "child"),
      kind_of("senior", "undergraduate"),
      kind_of("undergraduate", "person"),
      fact("husband", "OPPOSITE_OF", "wife", "Husband is the opposite of wife."),
      kind_of("woman", "adult"),
      kind_of("adult", "person"),
      // The units an age is told in: a period, and a unit of time that is no time of day.
      kind_of("year", "time period"),
      kind_of("month", "time unit"),
      kind_of("husband", "spouse"),
      kind_of("spouse", "person"),
      kind_of("cramp", "clamp"),
      kind_of("pill", "contraceptive"),
      kind_of("pill (tablet)", "dose"),
      kind_of("dose", "medicine"),
      kind_of("medicine", "drug"),
      kind_of("aspirin", "medicine"),
      kind_of("warfarin", "anticoagulant"),
      kind_of("anticoagulant", "medicine"),
      kind_of("blood poisoning", "sepsis"),
      kind_of("thinner", "solvent"),
      kind_of("common cold", "disease"),
      kind_of("disease", "physical condition"),
      kind_of("pregnancy", "physical condition"),
      fact("pregnant", "RELATED_IN_FORM", "pregnancy", "The adjective pregnant is related in form to the noun pregnancy."),
      kind_of("nursing", "profession"),
      kind_of("helium", "chemical element"),
      kind_of("stomach", "organ"),
      kind_of("morning sickness", "nausea"),
      kind_of("nausea", "symptom"),
      kind_of("cough", "symptom"),
      // "drinks" and "tea" are names too: "ginger" stands between them in "my dad drinks ginger tea".
      kind_of("drink", "liquid"),
      kind_of("tea", "beverage"),
      // "up" and "japan" alone are the words that "throwing up" and "japans capital city" hold.
      fact("up", "OPPOSITE_OF", "down", "Up is the opposite of down."),
      fact("vomit (excrete)", "IS_A", "excrete", "To vomit is a way to excrete."),
      fact("Tokyo", "IS_A", "national capital", "Tokyo is an instance of a national capital."),
      kind_of("national capital", "city"),
      fact("Tokyo", "PART_OF", "japan", "Tokyo is part of Japan."),
      fact("honshu", "PART_OF", "japan", "Honshu is part of Japan."),
      // "home" and "come on" in "best home remedy when you feel a cold coming on".
      kind_of("home", "dwelling"),
      kind_of("stuff", "material"),
      kind_of("running", "locomotion"),
      kind_of("traveling", "travel"),
      fact("appear", "IS_A", "happen", "To come on is a way to appear."),
      fact("botch", "IS_A", "fail", "To botch is a way to fail."),
      // Relatives who are only named beside what they undergo or are given.
      fact("son", "OPPOSITE_OF", "daughter", "Son is the opposite of daughter."),
      kind_of("son", "offspring"),
      kind_of("daughter", "offspring"),
      kind_of("offspring", "person"),
      kind_of("indigestion", "symptom"),
      // No name says which part of Germany its capital is; its kind does. "capital" alone is
      // money, and Ottawa a people as well as a capital.
      fact("Berlin", "IS_A", "national capital", "Berlin is an instance of a national capital."),
      fact("Berlin", "PART_OF", "germany", "Berlin is part of Germany."),
      fact("munich", "PART_OF", "germany", "Munich is part of Germany."),
      kind_of("berlin (limousine)", "limousine"),
      kind_of("munich", "city"),
      kind_of("capital", "assets"),
      // "feeling" the emotion, which "feeling bloated" does not ask about.
      kind_of("temper", "feeling"),
      kind_of("feeling", "state"),
      fact("ottawa (national capital)", "PART_OF", "ontario", "The Ottawa is part of Ontario."),
      fact("ottawa", "IS_A", "algonquian", "An Ottawa is a kind of Algonquian."),
      // What holds iron: a plant that is eaten, and an alloy that more sources name.
      kind_of("spinach", "plant"),
      kind_of("steel", "alloy"),
      {"iron", "CONTAINED_IN", "steel", 1.0, 6, 0, "Iron is a substance in steel."},
      fact("spinach", "CONTAINS", "iron", "Spinach contains iron."),
      // The senses of a remedy and of a condition that are other things: the colour, the
      // temperature, stated by many sources; and the doing whose trouble the herbs name.
      kind_of("ginger", "plant"),
      {"colored", "SIMILAR_TO", "ginger (colored)", 1.0, 9, 0, "Colored is similar to ginger."},
      {"temperature", "HAS_VALUE", "cold", 1.0, 9, 0, "Temperature can be cold."},
      {"sleep", "OPPOSITE_OF", "wake", 1.0, 9, 0, "Sleep is the opposite of wake."},
      fact("wake", "OPPOSITE_OF", "sleep", "Wake is the opposite of sleep."),
      {"supplement", "IS_A", "increase", 1.0, 9, 0, "A supplement is a kind of increase."},
      kind_of("fast", "abstinence"),
      kind_of("coming back", "return"),
      kind_of("heart", "organ"),
      kind_of("tummy", "stomach"),
      kind_of("ache", "symptom"),
      // "drop off" alone names the decrease; falling asleep is filed under its first words.
      kind_of("drop off", "decrease"),
      fact("fall asleep", "EQUIVALENT_TO", "fall asleep", "Fall asleep is another word for drop off."),
  };
  // "a berlin" is the limousine; the capital is the city, defined under its own name.
  for (const auto& [name, text] : {std::pair{"berlin", "Berlin: capital of Germany."},
                                   std::pair{"berlin (limousine)", "Berlin: a limousine."}}) {
    description.summaries.push_back(
        {fmt::format("t\x1F{}\x1Fis", name), fmt::format(R"({{"s":[["{}",[0]]]}})", text)});
  }
  description.index_facts = true;
  return description;
}

constexpr const char* kPeppermintForIndigestion = "Peppermint oil can relieve indigestion.";
constexpr const char* kTurmericForBloating = "Turmeric is traditionally used for indigestion and bloating.";

class QuestionFrameTest : public QuestionsTest {
 protected:
  void SetUp() override {
    QuestionsTest::SetUp();
    // Both modules file "upset stomach" under the condition's own name, which the herbal facts
    // carry.
    writer::ModuleDescription herbs = herbs_module();
    herbs.aliases.emplace_back("upset stomach", "indigestion");
    herbs.aliases.emplace_back("trouble sleeping", "insomnia");
    herbs.facts.push_back(fact("peppermint", "TREATS_CONDITION", "indigestion", kPeppermintForIndigestion, 1));
    herbs.facts.push_back(fact("turmeric", "TREATS_CONDITION", "indigestion", kTurmericForBloating, 1));
    base_ = load_with_indexes({std::move(herbs), distracting_dictionary()});
  }

  // The people of the question's frame, each as its words.
  std::vector<std::string> people(const QuestionProfile& profile, std::string_view question) {
    const std::vector<std::string> tokens = question_tokens(question);
    std::vector<std::string> out;
    for (const TokenRange& range : profile.frame.people)
      out.push_back(join_tokens(std::span(tokens).subspan(range.begin, range.end - range.begin)));
    return out;
  }

  static std::vector<std::string> subjects(const QuestionProfile& profile) {
    std::vector<std::string> out;
    for (const QuestionPhrase& phrase : select_subject_phrases(profile.phrases))
      out.push_back(join_tokens(phrase.words));
    return out;
  }
};

// Who takes or is given something is read from its place, whatever sense a dictionary gives the
// word first; such a person is no subject. Questions about risks are read from the frame: the
// misses of a word list read right, and the questions that only share its words do not read so.
TEST_F(QuestionFrameTest, PeopleAndRisksAreReadFromTheFrame) {
  const struct {
    const char* question;
    std::vector<std::string> people;
    bool risk;
  } cases[] = {
      {"my mum takes warfarin, can she still have ginger tea every day", {"she", "my mum"}, true},
      {"Can my husband take turmeric with his heart pills?", {"my husband"}, true},
      {"Is it safe for seniors to take garlic?", {"seniors"}, true},
      {"can kids have zinc lozenges", {"kids"}, true},
      {"Can toddlers drink chamomile tea?", {"toddlers"}, true},
      {"is it ok to give my 6 year old magnesium for cramps", {"my 6 year old"}, true},
      {"is it ok to give my 2 month old chamomile tea", {"my 2 month old"}, true},
      {"can my 6 yrs old take zinc", {"my 6 yrs old"}, true},
      {"My kid has a cold. Can he take zinc?", {"he", "my kid"}, true},
      {"grandma is on warfarin, is chamomile tea ok for her", {"her", "grandma"}, true},
      {"Can I take blood thinners with turmeric?", {}, true},
      {"garlic pills with coumadin?", {}, true},
      {"whats the most vitamin c you can take in a day", {}, true},
      {"does chamomile mess with any medications", {}, true},
      {"how much turmeric is too much", {}, true},
      {"Is ginger safer than aspirin?", {}, true},
      {"can i take garlic before surgery", {}, true},
      {"can i drink peppermint tea while pregnant", {}, true},
      {"can ginger have side effects", {}, true},
      {"Does ginger help with nausea during pregnancy?", {}, true},
      {"What should I take with a cold?", {}, false},
      {"Is garlic good for colds while traveling?", {}, false},
      {"What is nursing?", {}, false},
      {"what are the warning signs of anemia", {}, false},
      {"how do i avoid catching a cold", {}, false},
      {"Is honey fine for a cough?", {}, false},
      {"how to stop a cough", {}, false},
      {"Why does my stomach hurt?", {}, false},
      {"can i take ginger for nausea", {}, true},
      {"should i eat garlic", {}, true},
      {"what helps an upset stomach after eating too much", {}, false},
      {"what happens if you take too much magnesium", {}, true},
      {"my husband takes heart pills, is it alright for him to take garlic", {"him", "my husband"}, true},
      {"having an operation next week, should i stop my garlic supplements", {}, true},
      {"grandma is 80 and on lots of meds, is magnesium ok for her leg cramps", {}, true},
      {"i take an aspirin every day for my heart, can i add turmeric", {}, true},
      {"before surgery is turmeric ok or not", {}, true},
      {"pregnant - can i still drink peppermint tea?", {}, true},
      {"can i take ginger for a cold", {}, true},
      {"my dad drinks ginger tea every day and hes on warfarin, should i worry", {"my dad"}, true},
      // A relative the modules file as a person is someone wherever they stand; what asks for
      // something to take after a question word asks what, not whether (it offers nothing all
      // the same).
      {"my son keeps throwing up what should i give him", {"him", "my son"}, false},
      {"is chamomile safe for my daughter", {"my daughter"}, true},
      // After a verb of giving, "her" is whom it is given to unless a person follows.
      {"my daughter has a fever can i give her ginger", {"her", "my daughter"}, true},
      {"can i give her daughter ginger", {"her daughter"}, true},
      // A dictionary question asks about the word, not the risk it names.
      {"meaning of risk", {}, false},
      {"define side effects", {}, false},
  };
  for (const auto& c : cases) {
    const QuestionProfile profile = profile_question(base_, c.question);
    EXPECT_EQ(people(profile, c.question), c.people) << c.question;
    EXPECT_EQ(profile.about_risks, c.risk) << c.question;
    for (const std::string& person : c.people) {
      const std::vector<std::string> named = subjects(profile);
      EXPECT_TRUE(std::none_of(named.begin(), named.end(),
                               [&person](const std::string& subject) { return person.ends_with(subject); }))
          << c.question << ": " << person << " read as a subject";
    }
  }
  for (const char* question : {"whats the most vitamin c you can take in a day", "max iron per day for adults"}) {
    const QuestionProfile profile = profile_question(base_, question);
    EXPECT_EQ(profile.intent, QuestionIntent::Amount) << question;
    EXPECT_TRUE(profile.about_risks) << question;
  }
  EXPECT_NE(profile_question(base_, "what is an upper respiratory infection").intent, QuestionIntent::Amount);
  EXPECT_EQ(subjects(profile_question(base_, "can i give her ginger")), std::vector<std::string>{"ginger"});
}

// Whatever the order of its words, a question about taking two things leads with the caution
// about the one a module holds cautions about; the person around it adds no senses of its own.
TEST_F(QuestionFrameTest, TheCautionLeadsInEveryWordOrder) {
  const struct {
    const char* question;
    const char* lead;
  } cases[] = {
      {"Can I take blood thinners with turmeric?", kTurmericCaution},
      {"Does aspirin interact with ginger?", kGingerCaution},
      {"Can my husband take turmeric with his heart pills?", kTurmericCaution},
      {"my mum takes warfarin, can she still have ginger tea every day", kGingerCaution},
      {"garlic pills with coumadin?", kGarlicCaution},
  };
  for (const auto& c : cases) {
    const Result<Answer> reply = answer_question(base_, c.question, 10, 0);
    ASSERT_TRUE(reply.has_value()) << c.question;
    ASSERT_FALSE(reply->supporting_facts.empty()) << c.question;
    EXPECT_EQ(reply->supporting_facts.front().statement, c.lead) << c.question;
    EXPECT_TRUE(reply->reading.risks.about_risks) << c.question;
    for (const SupportingFact& fact : reply->supporting_facts) {
      for (const char* distraction : {"Husband is", "Mum is", "sepsis", "helium"})
        EXPECT_EQ(fact.statement.find(distraction), std::string::npos) << c.question << ": " << fact.statement;
    }
  }
}

// A state or a particular medicine stays a subject that a fact must join to what is taken, so
// that the yes/no sentence can say that none does; medicines in general do not.
TEST_F(QuestionFrameTest, OnlyMedicinesInGeneralLeaveTheSubjects) {
  const auto subject_words = [this](std::string_view question) {
    std::vector<std::string> words;
    const Result<Answer> reply = answer_question(base_, question, 10, 0);
    EXPECT_TRUE(reply.has_value()) << question;
    if (reply) {
      for (const QuestionSubject& subject : reply->subjects) words.push_back(subject.words);
    }
    return words;
  };
  EXPECT_EQ(subject_words("is turmeric safe during pregnancy"), (std::vector<std::string>{"turmeric", "pregnancy"}));
  EXPECT_EQ(subject_words("Does aspirin interact with ginger?"), (std::vector<std::string>{"aspirin", "ginger"}));
  EXPECT_EQ(subject_words("does chamomile mess with any medications"), (std::vector<std::string>{"chamomile"}));
  // Anything named after "any" beside something particular is named in general: the cautions
  // about particular ones answer.
  EXPECT_EQ(subject_words("are any supplements unsafe with warfarin"), (std::vector<std::string>{"warfarin"}));
  const Result<Answer> supplements = answer_question(base_, "are any supplements unsafe with warfarin", 10, 0);
  ASSERT_TRUE(supplements.has_value());
  ASSERT_FALSE(supplements->supporting_facts.empty());
  EXPECT_EQ(supplements->supporting_facts.front().relation, "INTERACTS_WITH")
      << supplements->supporting_facts.front().statement;
  // Names side by side that no module knows as one are named in general, unless one is a state.
  EXPECT_EQ(subject_words("is turmeric ok with heart pills"), (std::vector<std::string>{"turmeric"}));
  EXPECT_EQ(subject_words("is turmeric ok with a tummy ache"), (std::vector<std::string>{"turmeric", "tummy ache"}));
  // The verb of taking after one of the frame's people is the question's verb, and what it takes
  // stays a subject.
  EXPECT_EQ(subject_words("my dad drinks ginger tea every day"), (std::vector<std::string>{"ginger tea"}));
}

// A remedy asked for a condition that no fact treats is answered by the facts about the nearest
// broader condition that one does; the yes/no sentence then sees the two subjects joined.
TEST_F(QuestionFrameTest, ARemedyForAConditionNoFactTreatsReachesItsBroaderTerm) {
  // Asked how to act on a condition, whatever the verb, the question asks what helps it.
  for (const char* question : {"what helps with morning sickness", "is ginger good for morning sickness",
                               "how do i get rid of morning sickness", "how to stop morning sickness",
                               "how do i get rid of morning sickness fast",
                               "what to take for morning sickness that keeps coming back",
                               "how do i get rid of morning sickness without pills"}) {
    const Result<Answer> reply = answer_question(base_, question, 10, 0);
    ASSERT_TRUE(reply.has_value()) << question;
    ASSERT_FALSE(reply->supporting_facts.empty()) << question;
    const SupportingFact& lead = reply->supporting_facts.front();
    EXPECT_EQ(lead.relation, "TREATS_CONDITION") << question << ": " << lead.statement;
    EXPECT_NE(lead.statement.find("nausea"), std::string::npos) << question << ": " << lead.statement;
    EXPECT_FALSE(reply->reading.risks.about_risks) << question;
  }
  // What the question leaves out is no subject of it.
  const std::vector<std::string> without = subjects(profile_question(base_, "how do i get rid of morning sickness without pills"));
  EXPECT_TRUE(std::none_of(without.begin(), without.end(), [](const std::string& s) { return s == "pill"; }));
  const Result<Answer> yes_no = answer_question(base_, "is ginger good for morning sickness", 10, 0);
  ASSERT_TRUE(yes_no.has_value());
  ASSERT_EQ(yes_no->subjects.size(), 2u);
  EXPECT_EQ(yes_no->subjects[1].words, "nausea");
}

// Asked which foods hold something, the holders that the modules know as taken lead: spinach,
// not steel.
TEST_F(QuestionFrameTest, FoodsThatHoldSomethingLeadBeforeOtherHolders) {
  for (const char* question : {"foods high in iron", "what foods have iron in them"}) {
    const Result<Answer> reply = answer_question(base_, question, 10, 0);
    ASSERT_TRUE(reply.has_value()) << question;
    ASSERT_FALSE(reply->supporting_facts.empty()) << question;
    EXPECT_EQ(reply->supporting_facts.front().statement, "Spinach contains iron.") << question;
  }
  EXPECT_FALSE(profile_question(base_, "sources of iron").asks_taken_holders);
}

// A verb of taking after people that the modules name is how the question asks, not what it
// asks about, a plural that changes the word ("women") too; after anything else it may be asked.
TEST_F(QuestionFrameTest, AVerbOfTakingAfterPeopleIsNoSubject) {
  const struct {
    const char* question;
    std::vector<std::string> subjects;
  } cases[] = {
      {"toddlers drink chamomile tea", {"toddler", "chamomile", "tea"}},
      {"women drink chamomile tea", {"chamomile", "tea"}},
      {"ginger drink with honey", {"ginger", "drink"}},
  };
  for (const auto& c : cases) EXPECT_EQ(subjects(profile_question(base_, c.question)), c.subjects) << c.question;
}

// A phrase that the modules hold in another wording is asked by the name of what it names, its
// qualifier aside:
// a verb of two words inflected on its first, an owner before what it owns, a word that says
// what kind the owned thing is.
TEST_F(QuestionFrameTest, PhrasesAreAskedByWhatTheyName) {
  const struct {
    const char* question;
    std::vector<std::string> subjects;
    const char* lead;
  } cases[] = {
      {"what helps with throwing up", {"vomit"}, kGingerInPregnancy},
      {"i keep throwing up, what helps", {"vomit"}, kGingerInPregnancy},
      {"whats japans capital city", {"tokyo"}, "Tokyo is part of Japan."},
      {"japan's capital?", {"tokyo"}, "Tokyo is part of Japan."},
      // What a subject after an article does is no subject; a word before the help that names
      // nothing taken and no condition only says what kind of help is asked.
      // Read as the noun, "cold" is the module's common cold.
      {"best home remedy when you feel a cold coming on", {"common cold"},
       "Zinc lozenges taken early may shorten a cold."},
      // A verb that only says the doing goes on asks nothing.
      {"my son keeps throwing up what should i give him", {"vomit"}, kGingerInPregnancy},
      // A name that a module files under a condition of another name asks for its remedies, by
      // the condition's own name.
      {"what helps an upset stomach", {"indigestion"},
       "Ginger can help with indigestion by speeding up the emptying of the stomach."},
      // What owns a thing names it by its part of the kind asked, in any wording; a description
      // that a module files under a name is asked by that name, in the sense it filed.
      {"germany's capital", {"berlin"}, "Berlin is part of Germany."},
      {"what is the capital city of germany", {"berlin"}, "Berlin is part of Germany."},
      {"what is the capital of canada", {"ottawa"}, "The Ottawa is part of Ontario."},
      // A word that only names the kind of the answer leaves the sense to the other subject.
      {"what city is the capital of canada", {"city", "ottawa"}, "The Ottawa is part of Ontario."},
      // A verb that links a state as "be" does asks nothing.
      {"remedies for feeling bloated", {"bloated"}, kTurmericForBloating},
      // How much of a thing was done is no second thing the help is for.
      {"what helps an upset stomach after eating too much", {"indigestion"},
       "Ginger can help with indigestion by speeding up the emptying of the stomach."},
  };
  // What a subject undergoes is no second subject.
  EXPECT_EQ(subjects(profile_question(base_, "my stomach is messed up, what should i take")),
            (std::vector<std::string>{"stomach"}));
  // A subject in a complement of state says when the help is wanted, not a second thing it is for:
  // a doing there is a circumstance.
  const QuestionProfile after_running = profile_question(base_, "natural stuff for cramps after running");
  EXPECT_EQ(subjects(after_running), (std::vector<std::string>{"cramp"}));
  EXPECT_TRUE(after_running.seeks_remedy);
  for (const auto& c : cases) {
    EXPECT_EQ(subjects(profile_question(base_, c.question)), c.subjects) << c.question;
    const Result<Answer> reply = answer_question(base_, c.question, 10, 0);
    ASSERT_TRUE(reply.has_value()) << c.question;
    ASSERT_FALSE(reply->supporting_facts.empty()) << c.question;
    EXPECT_EQ(reply->supporting_facts.front().statement, c.lead) << c.question;
  }
  // The capital asked is the city, however the word's noun reading reads: "a berlin" is a car.
  const Result<Answer> berlin = answer_question(base_, "what is the capital city of germany", 10, 0);
  ASSERT_TRUE(berlin.has_value());
  ASSERT_FALSE(berlin->summary.empty());
  ASSERT_FALSE(berlin->summary.front().sentences.empty());
  EXPECT_EQ(berlin->summary.front().sentences.front().text, "Berlin: capital of Germany.");
  const Result<Answer> canada = answer_question(base_, "what is the capital of canada", 10, 0);
  ASSERT_TRUE(canada.has_value());
  for (const SupportingFact& fact : canada->supporting_facts)
    EXPECT_EQ(fact.statement.find("Algonquian"), std::string::npos) << fact.statement;
  // Every remedy of the condition that the name is filed under answers it, whatever its words.
  const Result<Answer> upset = answer_question(base_, "what helps an upset stomach", 10, 0);
  ASSERT_TRUE(upset.has_value());
  EXPECT_TRUE(std::any_of(upset->supporting_facts.begin(), upset->supporting_facts.end(),
                          [](const SupportingFact& f) { return f.statement == kPeppermintForIndigestion; }));
}

// Where its place asks for a thing, a subject is asked in its senses of the kind the modules
// give it: the remedy, not the colour; the illness, not the temperature. Elsewhere, and for a
// word asked about, no kind is read.
TEST_F(QuestionFrameTest, ASubjectIsAskedInTheSenseOfItsKind) {
  const struct {
    const char* question;
    const char* other_sense;
  } cases[] = {
      {"ginger or peppermint for an upset stomach", "Colored is similar to ginger."},
      {"is ginger tea good when you have a cold", "Temperature can be cold."},
      {"does garlic help a cold", "Temperature can be cold."},
  };
  for (const auto& c : cases) {
    const Result<Answer> reply = answer_question(base_, c.question, 10, 0);
    ASSERT_TRUE(reply.has_value()) << c.question;
    ASSERT_FALSE(reply->supporting_facts.empty()) << c.question;
    const std::size_t shown = std::min<std::size_t>(3, reply->supporting_facts.size());
    for (std::size_t i = 0; i < shown; ++i)
      EXPECT_NE(reply->supporting_facts[i].statement, c.other_sense) << c.question << " [" << i + 1 << "]";
  }
  const auto kind_of_subject = [this](const char* question, std::string_view words) {
    for (const QuestionPhrase& phrase : profile_question(base_, question).phrases) {
      if (phrase.is_subject && join_tokens(phrase.words) == words) return phrase.kind;
    }
    return PhraseKind::Unknown;
  };
  EXPECT_EQ(kind_of_subject("ginger or peppermint for an upset stomach", "ginger"), PhraseKind::Taken);
  EXPECT_EQ(kind_of_subject("does garlic help a cold", "cold"), PhraseKind::Condition);
  EXPECT_EQ(kind_of_subject("why are my hands so cold", "cold"), PhraseKind::Unknown);
  EXPECT_EQ(kind_of_subject("whats another word for ginger", "ginger"), PhraseKind::Unknown);
}

// What someone says they or another cannot do names the trouble that the modules hold for it.
TEST_F(QuestionFrameTest, WhatSomeoneCannotDoNamesTheTrouble) {
  for (const char* question : {"why can't i sleep at night", "i cant sleep what can i take", "i can't sleep well",
                               "cant sleep, what should i take", "my son can't sleep, any ideas",
                               "why can't she sleep",
                               // Only managing the doing, a doing said to go badly, or named poor.
                               "cant get to sleep lately, anything natural", "i can't get back to sleep",
                               "i sleep badly, what helps", "what is good for poor sleep",
                               "anything for sleeping badly in a new place",
                               // Trouble only managing it; the state a doing reaches, by its verb.
                               "trouble getting to sleep, suggestions?", "i can't fall asleep, what helps",
                               // A doing filed under another word.
                               "i can't drop off at night, what helps",
                               // A doing kept up that is the opposite of the one held.
                               "i keep waking up at night, what helps",
                               // A doing someone is helped to.
                               "what helps you sleep better", "something to help me drop off?",
                               "what can help him sleep",
                               // A doing something is taken for.
                               "what can i take to stay asleep through the night",
                               "what to take for sleeping better", "any tips for getting to sleep quicker"}) {
    EXPECT_EQ(subjects(profile_question(base_, question)), (std::vector<std::string>{"insomnia"})) << question;
    const Result<Answer> reply = answer_question(base_, question, 10, 0);
    ASSERT_TRUE(reply.has_value()) << question;
    ASSERT_FALSE(reply->supporting_facts.empty()) << question;
    EXPECT_EQ(reply->supporting_facts.front().statement, "Chamomile tea before bed may improve sleep quality.")
        << question;
  }
  // Sleep asked about, and a doing that no module holds a trouble with, stay as asked.
  EXPECT_EQ(subjects(profile_question(base_, "how much sleep do i need")), (std::vector<std::string>{"sleep"}));
  EXPECT_EQ(subjects(profile_question(base_, "what is good sleep")), (std::vector<std::string>{"sleep"}));
  // A verb's particle names nothing.
  EXPECT_EQ(subjects(profile_question(base_, "i can't wake up in the morning")), (std::vector<std::string>{"wake"}));
}

// The verdict under a yes/no question is read once from the frame: a yes/no clause anywhere opens
// one, alternatives offered leave none, and a question about risks counts only the cautions
// whose ends it asks about.
TEST_F(QuestionFrameTest, TheVerdictIsReadFromTheQuestion) {
  const struct {
    const char* question;
    VerdictKind verdict;
  } cases[] = {
      {"Can I take garlic with warfarin?", VerdictKind::kCautions},
      // A caution about warfarin speaks of anticoagulants, a kind of which warfarin is.
      {"can i take turmeric with anticoagulants", VerdictKind::kCautions},
      // No module knows heart pills as one thing: the cautions about what it does know answer.
      {"Can my husband take turmeric with his heart pills?", VerdictKind::kCautions},
      {"my kid has a cold, can he take zinc", VerdictKind::kCautions},
      {"is chamomile a herb or a medicine", VerdictKind::kNone},
      {"what helps with nausea", VerdictKind::kNone},
  };
  for (const auto& c : cases) {
    const Result<Answer> reply = answer_question(base_, c.question, 10, 0);
    ASSERT_TRUE(reply.has_value()) << c.question;
    EXPECT_EQ(reply->reading.verdict.kind, c.verdict) << c.question;
  }
  // Asked how much, with no amount in the modules, the answer says it holds none.
  for (const char* question : {"how much zinc is safe per day", "whats the most vitamin c you can take in a day"}) {
    const Result<Answer> reply = answer_question(base_, question, 10, 0);
    ASSERT_TRUE(reply.has_value()) << question;
    EXPECT_TRUE(reply->reading.no_amount_held) << question;
  }
  const Result<Answer> garlic = answer_question(base_, "Can I take garlic with warfarin?", 10, 0);
  ASSERT_TRUE(garlic.has_value());
  std::vector<std::string> asked;
  bool other_caution = false;
  for (const SupportingFact& fact : garlic->supporting_facts) {
    if (fact.asked_caution) asked.push_back(fact.statement);
    other_caution = other_caution || fact.statement == kGingerCaution || fact.statement == kTurmericCaution;
  }
  EXPECT_EQ(asked, std::vector<std::string>{kGarlicCaution});
  EXPECT_TRUE(other_caution) << "the fixture shows no caution that was not asked about";
  const Result<Answer> kind = answer_question(base_, "can i take turmeric with anticoagulants", 10, 0);
  ASSERT_TRUE(kind.has_value());
  asked.clear();
  for (const SupportingFact& fact : kind->supporting_facts) {
    if (fact.asked_caution) asked.push_back(fact.statement);
  }
  EXPECT_EQ(asked, std::vector<std::string>{kTurmericCaution});
}

}  // namespace
}  // namespace tolvaran::testing
