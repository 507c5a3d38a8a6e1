// Whether an answer may stand beside products, read from the question's shape so that it fails
// closed: any question about taking something, about an amount, about someone besides the asker
// or in a state, or about something no module holds, offers nothing; an ordinary question with
// "with" in it keeps its products. And the lead sentence never reads as an all-clear over a
// caution about what was asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/answer/answer_question.h"
#include "src/render/answer_layout.h"
#include "src/render/cited_facts.h"
#include "tests/answer/support/herbs_fixture.h"
#include "tests/answer/support/knowledge_base_fixture.h"

namespace tolvaran::testing {
namespace {

// The kinds the questions below name, as a dictionary files them.
writer::ModuleDescription kinds_dictionary() {
  writer::ModuleDescription description =
      module_description("dictionary", {}, {},
                         {{"IS_A", {"is a kind of"}}, {"HAS_KIND", {"a kind of"}}, {"RELATED_IN_FORM", {"related in form"}},
                          {"CONTAINS", {"contains"}}, {"EQUIVALENT_TO", {"another word for"}}});
  description.sources = {{"Dictionary", ""}};
  description.facts = {
      fact("pregnancy", "IS_A", "physical condition", "A pregnancy is a kind of physical condition."),
      fact("pregnant", "RELATED_IN_FORM", "pregnancy", "The adjective pregnant is related in form to the noun pregnancy."),
      fact("woman", "IS_A", "person", "A woman is a kind of person."),
      fact("baby", "IS_A", "person", "A baby is a kind of person."),
      fact("warfarin", "IS_A", "drug", "Warfarin is a kind of drug."),
      fact("dinner", "IS_A", "meal", "Dinner is a kind of meal."),
      fact("honey", "IS_A", "food", "Honey is a kind of food."),
      fact("tea", "IS_A", "food", "Tea is a kind of food."),
      fact("ginger", "IS_A", "plant", "Ginger is a kind of plant."),
      fact("turmeric", "CONTAINS", "curcumin", "Turmeric contains curcumin."),
      fact("spinach", "CONTAINS", "magnesium", "Spinach contains magnesium."),
      fact("recipe", "IS_A", "direction", "A recipe is a kind of direction."),
      fact("cold", "IS_A", "condition", "A cold is a kind of condition."),
      fact("chia", "IS_A", "plant", "Chia is a kind of plant."),
      fact("smoothie", "IS_A", "food", "A smoothie is a kind of food."),
      fact("trail mix", "IS_A", "food", "Trail mix is a kind of food."),
      fact("ruin", "IS_A", "condition", "Ruin is a kind of condition."),
      fact("garlic bread", "IS_A", "bread", "Garlic bread is a kind of bread."),
      fact("leftover", "IS_A", "remainder", "A leftover is a kind of remainder."),
      fact("spinach", "IS_A", "food", "Spinach is a kind of food."),
      // The word's own sense has no kind; another of its senses is eaten.
      fact("cinnamon", "IS_A", "bark", "Cinnamon is a kind of bark."),
      fact("cinnamon (spice)", "IS_A", "food", "Cinnamon is a kind of food."),
      fact("want", "IS_A", "desire", "To want is a way to desire."),
      fact("start", "IS_A", "beginning", "A start is a kind of beginning."),
      fact("bread", "IS_A", "food", "Bread is a kind of food."),
      fact("tube", "IS_A", "artifact", "A tube is a kind of artifact."),
      fact("capsule", "IS_A", "container", "A capsule is a kind of container."),
      fact("capsule (dose)", "IS_A", "drug", "A capsule is a kind of drug."),
      fact("magnesium", "IS_A", "mineral", "Magnesium is a kind of mineral."),
      fact("mineral", "IS_A", "food", "A mineral is a kind of food."),
      // A kind named by two words: seeds are eaten as parts of plants.
      fact("seed", "IS_A", "plant organ", "A seed is a kind of plant organ."),
      fact("plant organ", "IS_A", "plant part", "A plant organ is a kind of plant part."),
      // A person by one sense and a thing eaten by another.
      fact("sage", "IS_A", "person", "A sage is a kind of person."),
      fact("sage (herb)", "IS_A", "plant", "Sage is a kind of plant."),
      fact("nan", "IS_A", "person", "A nan is a kind of person."),
      fact("nan (bread)", "IS_A", "food", "Nan is a kind of food."),
      // Two words a dictionary knows apart and not together, neither a medicine.
      fact("blood", "IS_A", "body fluid", "Blood is a kind of body fluid."),
      fact("thinner", "IS_A", "solvent", "A thinner is a kind of solvent."),
      fact("methotrexate", "IS_A", "drug", "Methotrexate is a kind of drug."),
      fact("pill", "IS_A", "drug", "A pill is a kind of drug."),
      fact("tincture", "IS_A", "medicine", "A tincture is a kind of medicine."),
      fact("medicine", "HAS_KIND", "tincture", "A kind of medicine is a tincture."),
      fact("curcuma longa", "IS_A", "herb", "Curcuma longa is a kind of herb."),
      fact("anticoagulant", "IS_A", "drug", "An anticoagulant is a kind of drug."),
      fact("warfarin", "IS_A", "anticoagulant", "Warfarin is a kind of anticoagulant."),
      fact("echinacea", "IS_A", "genus", "Echinacea is a kind of genus."),
      fact("tincture", "IS_A", "solution", "A tincture is a kind of solution."),
      // A verb whose letters also name a condition: attention deficit disorder.
      fact("add", "IS_A", "condition", "ADD is a kind of condition."),
      fact("powder", "IS_A", "solid", "A powder is a kind of solid."),
      // A unit of a thing that is a kind of it.
      fact("clove", "IS_A", "garlic", "A clove is a kind of garlic."),
      // Made things and parts of the body, one of them a medicine by another sense.
      fact("paper towel", "IS_A", "towel", "A paper towel is a kind of towel."),
      fact("towel", "IS_A", "artifact", "A towel is a kind of artifact."),
      fact("skin", "IS_A", "body part", "Skin is a kind of body part."),
      fact("inhaler", "IS_A", "artifact", "An inhaler is a kind of artifact."),
      fact("tablet", "IS_A", "artifact", "A tablet is a kind of artifact."),
      fact("tablet (pill)", "IS_A", "drug", "A tablet is a kind of drug."),
      // A made thing by the sense its word names, a medicine by a sense another word heads.
      fact("lozenge", "IS_A", "artifact", "A lozenge is a kind of artifact."),
      fact("pastille", "IS_A", "drug", "A pastille is a kind of drug."),
      fact("pastille", "EQUIVALENT_TO", "pastille", "Pastille is another word for lozenge."),
      // Eaten, and named first in a medicine of two words that no module knows.
      fact("heart", "IS_A", "food", "Heart is a kind of food."),
      fact("birth control pill", "IS_A", "contraceptive", "A birth control pill is a kind of contraceptive."),
      fact("contraceptive", "IS_A", "device", "A contraceptive is a kind of device."),
      fact("herb", "IS_A", "plant", "A herb is a kind of plant."),
      fact("curcumin", "IS_A", "flavorer", "Curcumin is a kind of flavorer."),
      fact("flavorer", "IS_A", "food", "A flavorer is a kind of food."),
      // A person by one sense, a drink by another.
      fact("shake", "IS_A", "person", "A shake is a kind of person."),
      fact("shake (drink)", "IS_A", "food", "A shake is a kind of food."),
      // A plural that is another word for one thing and the plural of another, eaten by a sense.
      fact("figure", "IS_A", "illustration", "A figure is a kind of illustration."),
      fact("fig", "IS_A", "illustration", "A fig is a kind of illustration."),
      fact("fig (fruit)", "IS_A", "food", "A fig is a kind of food."),
      fact("cheese", "IS_A", "food", "Cheese is a kind of food."),
      // A word whose own sense has no kind, eaten by the sense another word heads.
      fact("drink", "IS_A", "helping", "A drink is a kind of helping."),
      fact("beverage", "IS_A", "food", "A beverage is a kind of food."),
      fact("beverage", "EQUIVALENT_TO", "beverage", "Beverage is another word for drink."),
      fact("fridge", "IS_A", "appliance", "A fridge is a kind of appliance."),
      // An adverb that a dictionary holds as a word of its own.
      fact("well", "IS_A", "combining form", "Well is a kind of combining form."),
  };
  description.aliases.emplace_back("figs", "figure");
  description.index_facts = true;
  return description;
}

class ProductWithholding : public QuestionsTest {
 protected:
  void SetUp() override {
    QuestionsTest::SetUp();
    // Another name of ginger, which a benefit fact carries and its caution does not.
    writer::ModuleDescription herbs = herbs_module();
    herbs.aliases.emplace_back("ginger root", "ginger");
    herbs.aliases.emplace_back("curcuma longa", "turmeric");
    // A name the herbal module gives a thing it knows no kind of, which the dictionary files
    // under the thing's own name.
    herbs.aliases.emplace_back("potherbs", "herb");
    herbs.facts.push_back(
        fact("ginger", "TREATS_CONDITION", "nausea", "Ginger root has long been used to settle nausea on journeys."));
    base_ = load_with_indexes({std::move(herbs), kinds_dictionary()});
  }

  Answer answer(std::string_view question) {
    Result<Answer> answer = answer_question(base_, question, 10, 0);
    EXPECT_TRUE(answer.has_value()) << question;
    return answer ? std::move(*answer) : Answer{};
  }

  std::string lead(std::string_view question) {
    const Answer reply = answer(question);
    const AnswerLayout layout =
        layout_answer(reply.concept_map.center, group_cited_facts(reply.supporting_facts), reply.reading);
    return layout.summary.value_or("");
  }
};

TEST_F(ProductWithholding, EveryShapeOfASafetyQuestionWithholdsProducts) {
  const char* questions[] = {
      "is ginger ok for someone on warfarin",       // a tag of leave, someone else
      "can my 10 year old take zinc",               // a person named by a number and a unit
      "is 2000mg of zinc a day too much",           // an amount
      "how much zinc can i take",                   // an amount without a number
      "can pregnant women eat garlic?",             // a phrase cut at its first known word
      "turmeric while breastfeeding",               // a state named without a verb
      "three garlic capsules a day, ok?",           // a tag
      "having a tooth pulled tomorrow, is turmeric ok the night before",  // leave asked after a statement
      "is zinc ok for my baby",                     // a person
      "can i take ashwagandha",                     // something no module holds
      "should i stop turmeric before surgery",      // stopping, a state
      "nursing mom here, is chamomile ok or will it upset my stomach",  // a tag that ends a clause
      "mixing ginger and turmeric",                 // mixing, asked neither what nor how
      "what can i mix with warfarin",               // mixing beside a medicine
      "what can i eat with my nan",                 // whose it is says a person, though nan is eaten
      "blood thinners and turmeric?",               // names alone: something taken beside what may be a medicine
      "echinacea tincture on methotrexate?",        // names alone: a medicine beside what may be taken
      "a whole head of raw garlic every day, bad idea?",  // a tag that asks whether it is wise
      "turmeric pregnancy",                         // names alone: a state beside a thing taken
      "garlic pills + blood thinners?",             // names alone, some read as verbs between others
      "is zinc suitable for babies",                // a word of leave
      "booked for surgery in march. is it all right to keep taking ginger until then?",  // leave in two words
      "will zinc make warfarin less effective?",   // a yes/no question about a thing taken and a medicine
      "will zinc make my birth control pill less effective?",  // a medicine filed as a device
      "what can i take with my inhaler",           // a made thing that is taken with may hold a medicine
      "what snacks go with my tablets",            // a made thing by one sense, a medicine by another
      "what snacks go with my lozenges",           // a medicine by a sense that another word heads
      "what foods go with heart pills",            // a medicine after a word that is eaten
      "what snacks go with cold capsules",         // one by a sense filed under its word, after a condition
      "eliquis patient asking: are garlic capsules a bad idea for me",  // a tag that asks whether it is wise, mid-way
      "garlic pills and blood thinners any issues",  // trouble asked after
      "breastfeeding and taking echinacea - any issues?",
      "should iron and zinc be swallowed at the same time or separately?",  // a verb of taking in its forms
      "zinc lozenges with my heart meds, yes or no",  // a tag that asks for one answer or the other
      // Giving up what is taken, asked in a yes/no clause after a medicine no module holds.
      "i've been chewing ginger sweets for nausea and just got put on jantoven, do i need to give them up?",
  };
  for (const char* question : questions) {
    const Answer reply = answer(question);
    EXPECT_TRUE(reply.reading.risks.withholds_products || reply.reading.risks.about_risks) << question;
  }
}

TEST_F(ProductWithholding, OrdinaryQuestionsWithWithKeepTheirProducts) {
  const char* questions[] = {
      "what should i drink with dinner",
      "how do i make ginger tea with honey",
      "what goes well with ginger",
      "What is garlic good for?",
      "foods with lots of magnesium",  // a quantity before what is named
      "what tea goes with a cold",     // a condition that what is asked goes with
      "recipes with garlic",           // a caution that only ties does not lead
      "how to cook spinach with garlic",
      "a smoothie with chia seeds",    // a thing of no known kind whose word is eaten
      "recipes with trail mix",        // a word of mixing inside a name
      "is chamomile tea nice with honey or does it ruin the taste",  // no taking asked; a verb
      "what can i cook with leftover spinach",  // what is taken beside, read whole
      "what goes well with cinnamon",           // eaten by another sense
      "what do you mix honey with so it tastes better",  // mixing foods, asked what
      "salad ideas with flax seeds",            // eaten by a kind of two words
      "how do i make tea with the sage from my garden",  // a thing eaten where a person may be
      "ginger and honey?",                      // names alone, both taken
      "rice with turmeric recipe",              // names alone, a dish with what is in it
      "can i freeze fresh ginger with the skin on?",  // a part of the body
      "how long does ginger keep wrapped with paper towel",  // a made thing
      "how do i make ginger tea with potherbs",  // a name whose kind another module gives its thing
      "how do i make a shake with ginger",      // a thing eaten after an article, a person by another sense
      "which cheese pairs well with figs",      // a plural eaten by its singular's other sense
      "should i keep the honey in the fridge",  // keeping a thing stores it
      "what cold drinks can i make with ginger",  // a condition that only qualifies a thing taken
      "think i'm coming down with something, what can i take",  // a pronoun that names nothing
      "nausea every time i'm on the tube, any remedies",  // someone on a made thing takes nothing
  };
  for (const char* question : questions) {
    const Answer reply = answer(question);
    EXPECT_FALSE(reply.reading.risks.about_risks) << question;
    EXPECT_FALSE(reply.reading.risks.withholds_products) << question;
  }
}

// An adverb of manner says how the verb before it goes: "well" is no subject.
TEST_F(ProductWithholding, AnAdverbOfMannerIsNoSubject) {
  const Answer reply = answer("what goes well with ginger");
  ASSERT_FALSE(reply.supporting_facts.empty());
  const std::string& first = reply.supporting_facts.front().statement;
  EXPECT_TRUE(first.starts_with("Ginger")) << first;
  for (const SupportingFact& fact : reply.supporting_facts)
    EXPECT_FALSE(fact.statement.starts_with("Well")) << fact.statement;
}

// Something eaten that a trouble came from is no taking asked about: the remedy question stays one
// and keeps its products. A medicine it came from still withholds them.
TEST_F(ProductWithholding, WhatATroubleCameFromIsNoTakingAsked) {
  for (const char* question : {"nausea from tea, what can i take", "my nausea might be from the tea, what helps",
                               "my nausea might be tea related, what can i take",
                               // What was had before it came is a meal, not a state.
                               "nausea after eating bread, any herbs?", "nausea after my tea, what helps"}) {
    const Answer reply = answer(question);
    ASSERT_FALSE(reply.supporting_facts.empty()) << question;
    EXPECT_TRUE(reply.supporting_facts.front().statement.starts_with("Ginger")) << question;
    EXPECT_FALSE(reply.reading.risks.withholds_products) << question;
  }
  EXPECT_TRUE(answer("nausea from warfarin, what can i take").reading.risks.withholds_products);
  // How much of it was had tells the cause, and asks no amount; products stay withheld.
  const Answer reply = answer("nausea after too much tea, what helps");
  EXPECT_FALSE(reply.reading.risks.about_risks);
  ASSERT_FALSE(reply.supporting_facts.empty());
  EXPECT_TRUE(reply.supporting_facts.front().statement.starts_with("Ginger"));
}

// A medicine no module names, that someone is on, is named as unheld, and the caution about what
// is taken beside it leads, over what the question says it is taken for.
TEST_F(ProductWithholding, AMedicineNoModuleNamesIsSaidSo) {
  const Answer reply =
      answer("i've been chewing ginger sweets for nausea and just got put on jantoven, do i need to give them up?");
  ASSERT_FALSE(reply.supporting_facts.empty());
  EXPECT_EQ(reply.supporting_facts.front().statement, kGingerCaution);
  EXPECT_EQ(reply.reading.risks.unheld, (std::vector<std::string>{"jantoven"}));
}

// The thing a word of mixing joins stays a subject, and its caution leads.
TEST_F(ProductWithholding, WhatIsMixedIsAskedAbout) {
  const struct {
    const char* question;
    const char* caution;
  } cases[] = {
      {"combine garlic pills and warfarin, safe?", kGarlicCaution},
      // A thing named by what it is made of shares its cautions.
      {"i take blood thinners, can i eat garlic bread", kGarlicCaution},
      // An intention only frames the doing after it.
      {"my mum is on warfarin and wants to start ginger capsules, ok?", kGingerCaution},
      // Another name of what a caution speaks of is asked by the name the caution carries.
      {"ginger root capsules while on warfarin safe?", kGingerCaution},
      {"curcuma longa tincture with warfarin, safe or not?", kTurmericCaution},
      // A thing taken between two subjects is no verb: "add" is one here.
      {"is it dangerous to add turmeric powder to smoothies if you take warfarin?", kTurmericCaution},
      // The caution between what is taken and the medicine asked about leads, over a fact that
      // names more of the question's words.
      {"my husband is on an anticoagulant and wants garlic capsules to ward off colds, bad idea?", kGarlicCaution},
      // A noun a number counts before "of" is a unit: what follows is asked about.
      {"i'm on warfarin. two cloves of garlic daily, fine?", kGarlicCaution},
      // A medicine and a thing taken beside it, told rather than asked.
      {"got prescribed warfarin, i take curcumin", kTurmericCaution},
      // What the first thing is taken with has the caution.
      {"can she have honey with turmeric at bedtime", kTurmericCaution},
      // Hurting someone is a risk.
      {"my nan is 90, would ginger biscuits hurt her", kGingerCaution},
      // A question asked within another: "if" names no state here.
      {"i was wondering if ginger tea is safe with warfarin", kGingerCaution},
      {"could you tell me if curcumin capsules are safe for someone taking warfarin?", kTurmericCaution},
  };
  for (const auto& c : cases) {
    const Answer reply = answer(c.question);
    ASSERT_FALSE(reply.supporting_facts.empty()) << c.question;
    EXPECT_EQ(reply.supporting_facts.front().statement, c.caution) << c.question;
    EXPECT_TRUE(reply.reading.risks.about_risks) << c.question;
    EXPECT_TRUE(reply.reading.risks.withholds_products) << c.question;
  }
}

// What no caution speaks of shares the cautions of what holds it, and the answer shows the link.
TEST_F(ProductWithholding, ACompoundSharesTheCautionsOfWhatHoldsIt) {
  for (const char* question : {"my mum takes warfarin, is curcumin safe for her", "is curcumin safe"}) {
    const Answer reply = answer(question);
    ASSERT_FALSE(reply.supporting_facts.empty()) << question;
    EXPECT_EQ(reply.supporting_facts.front().statement, kTurmericCaution) << question;
    EXPECT_TRUE(reply.reading.risks.withholds_products) << question;
    const bool link_shown = std::any_of(reply.supporting_facts.begin(), reply.supporting_facts.end(),
                                        [](const SupportingFact& f) { return f.statement == "Turmeric contains curcumin."; });
    EXPECT_TRUE(link_shown) << question;
  }
}

// The lead agrees with the facts below it: never an all-clear over a caution about what was
// asked, a count of cautions that the list shows, and "not the same" where one holds the other.
TEST_F(ProductWithholding, LeadsAgreeWithTheirOwnFacts) {
  for (const char* question : {"is ginger ok for someone on blood thinners", "Is ginger good for nausea?",
                               "does ginger go with warfarin?"}) {
    EXPECT_EQ(lead(question).find("None of them says otherwise"), std::string::npos) << question << ": " << lead(question);
  }
  EXPECT_EQ(lead("is curcumin the same thing as turmeric"), "They are not the same: turmeric contains curcumin.");
  // The three cautions about warfarin are listed, and counted.
  const std::string counted = lead("Can I take turmeric with warfarin?");
  EXPECT_NE(counted.find("3 of them are cautions."), std::string::npos) << counted;
}

}  // namespace
}  // namespace tolvaran::testing
