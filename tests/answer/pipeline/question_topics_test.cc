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
#include "src/answer/words/question_tokens.h"
#include "tests/answer/support/herbs_fixture.h"
#include "tests/answer/support/knowledge_base_fixture.h"

namespace tolvaran::testing {
namespace {

constexpr const char* kQueasyLink = "A kind of nausea is queasiness.";
constexpr const char* kStomachacheLink = "Stomachache is part of indigestion.";
constexpr const char* kBellyacheLink = "A bellyache is part of indigestion.";
constexpr const char* kSleeplessLink = "The adjective sleepless is related in form to the noun sleeplessness.";
constexpr const char* kArthritisLink = "Arthritis is a kind of inflammatory disease.";
constexpr const char* kJitterinessLink = "Jitteriness is a kind of anxiety.";
constexpr const char* kPanicLink = "Panic is a kind of anxiety.";
constexpr const char* kCharleyHorseLink = "A charley horse is a kind of spasm.";
constexpr const char* kTendonitisLink = "Tendonitis is a kind of inflammation.";

// Words around remedy questions and everyday names of conditions, with the links a dictionary
// files them under. The distracting shapes of the real data: every kind word has its own broader
// terms ("a meal is a kind of food"), a link runs both ways ("a kind of nausea is queasiness"),
// an adjective reaches its noun only by its form, and the everyday name has facts of its own that
// say nothing of remedies ("A stomachache is a kind of ache").
writer::ModuleDescription everyday_dictionary() {
  writer::ModuleDescription description = module_description(
      "dictionary", {}, {},
      {{"IS_A", {"is a kind of"}}, {"HAS_KIND", {"a kind of"}}, {"PART_OF", {"is part of"}},
       {"RELATED_IN_FORM", {"related in form"}}, {"SIMILAR_TO", {"is similar to"}},
       {"EQUIVALENT_TO", {"another word for"}}});
  description.sources = {{"Dictionary", ""}};
  // Another word of a sense the herbal side names: "sleeplessness" is this dictionary's
  // "wakefulness".
  description.aliases = {{"sleeplessness", "wakefulness"}, {"tummy", "pot"}, {"spew", "vomit (excrete)"}};
  description.facts = {
      fact("queasiness", "IS_A", "nausea", "Queasiness is a kind of nausea."),
      fact("nausea", "HAS_KIND", "queasiness", kQueasyLink),
      fact("queasy", "RELATED_IN_FORM", "queasiness", "The adjective queasy is related in form to the noun queasiness."),
      fact("stomachache", "PART_OF", "indigestion", kStomachacheLink),
      fact("stomachache", "IS_A", "ache", "A stomachache is a kind of ache."),
      // Words written apart that the dictionary holds as one, each part with facts of its own.
      fact("bellyache", "PART_OF", "indigestion", kBellyacheLink),
      fact("belly", "IS_A", "body part", "A belly is a kind of body part."),
      fact("ache", "IS_A", "pain", "An ache is a kind of pain."),
      fact("gingerbread", "IS_A", "cake", "Gingerbread is a kind of cake."),
      fact("car sickness", "IS_A", "motion sickness", "Car sickness is a kind of motion sickness."),
      fact("motion sickness", "IS_A", "nausea", "Motion sickness is a kind of nausea."),
      fact("dinner", "IS_A", "meal", "Dinner is a kind of meal."),
      fact("meal", "IS_A", "food", "A meal is a kind of food."),
      fact("meal", "HAS_KIND", "dinner", "A kind of meal is dinner."),
      // A dish is food as much as a meal is, and as much a circumstance after "after".
      fact("curry", "IS_A", "dish", "A curry is a kind of dish."),
      fact("dish", "IS_A", "food", "A dish is a kind of food."),
      fact("tomato", "IS_A", "dish", "A tomato is a kind of dish."),
      fact("tomato", "IS_A", "fruit", "A tomato is a kind of fruit."),
      fact("night", "IS_A", "time period", "A night is a kind of time period."),
      fact("trip", "IS_A", "journey", "A trip is a kind of journey."),
      fact("wedding", "IS_A", "ceremony", "A wedding is a kind of ceremony."),
      fact("husband", "IS_A", "person", "A husband is a kind of person."),
      fact("baby", "IS_A", "person", "A baby is a kind of person."),
      fact("doctor", "IS_A", "person", "A doctor is a kind of person."),
      fact("honey", "IS_A", "food", "Honey is a kind of food."),
      fact("tea", "IS_A", "food", "Tea is a kind of food."),
      fact("sleepless", "RELATED_IN_FORM", "wakefulness", kSleeplessLink),
      fact("wakefulness", "IS_A", "temporary state", "Wakefulness is a kind of temporary state."),
      fact("arthritis", "IS_A", "inflammatory disease", kArthritisLink),
      fact("inflammatory disease", "IS_A", "disease", "An inflammatory disease is a kind of disease."),
      fact("inflammatory", "RELATED_IN_FORM", "inflammation",
           "The adjective inflammatory is related in form to the noun inflammation."),
      fact("cramp", "IS_A", "pain", "A cramp is a kind of pain."),
      fact("calf", "PART_OF", "leg", "A calf is part of a leg."),
      fact("bed", "IS_A", "furniture", "A bed is a kind of furniture."),
      fact("hamstring", "IS_A", "tendon", "A hamstring is a kind of tendon."),
      fact("feel like", "IS_A", "desire", "To feel like is a way to desire."),
      fact("throw up", "RELATED_IN_FORM", "nausea", "The verb throw up is related in form to the noun nausea."),
      fact("sick", "SIMILAR_TO", "nauseated", "Sick is similar to nauseated."),
      fact("nauseated", "RELATED_IN_FORM", "nausea", "The adjective nauseated is related in form to the noun nausea."),
      fact("stomach", "IS_A", "organ", "A stomach is a kind of organ."),
      fact("right", "IS_A", "interest", "A right is a kind of interest."),
      fact("idea", "IS_A", "content", "An idea is a kind of content."),
      fact("office", "IS_A", "room", "An office is a kind of room."),
      fact("restaurant", "IS_A", "building", "A restaurant is a kind of building."),
      // The noun "get" is a stroke of a game, so an activity, as in the real dictionary.
      fact("get", "IS_A", "return", "A get is a kind of return."),
      fact("return", "IS_A", "sport", "A return is a kind of sport."),
      fact("fix", "IS_A", "difficulty", "A fix is a kind of difficulty."),
      fact("ever", "IS_A", "intensifier", "Ever is classed as an intensifier."),
      fact("one", "IS_A", "digit", "One is a kind of digit."),
      fact("holiday", "IS_A", "leisure", "A holiday is a kind of leisure."),
      fact("suggestion", "IS_A", "idea", "A suggestion is a kind of idea."),
      fact("pregnancy", "IS_A", "physical condition", "A pregnancy is a kind of physical condition."),
      fact("pregnant", "RELATED_IN_FORM", "pregnancy", "The adjective pregnant is related in form to the noun pregnancy."),
      fact("match", "IS_A", "game", "A match is a kind of game."),
      fact("herbal", "IS_A", "plant", "An herbal is a kind of plant."),
      fact("today", "IS_A", "present", "Today is a kind of present."),
      fact("present", "IS_A", "time", "The present is a kind of time."),
      fact("bit", "IS_A", "part", "A bit is a kind of part."),
      fact("marathon", "IS_A", "footrace", "A marathon is a kind of footrace."),
      fact("mile", "IS_A", "linear unit", "A mile is a kind of linear unit."),
      fact("exam", "IS_A", "test", "An exam is a kind of test."),
      fact("pack", "IS_A", "parcel", "A pack is a kind of parcel."),
      fact("ever", "IS_A", "intensifier", "Ever is classed as an intensifier."),
      fact("shift", "IS_A", "work period", "A shift is a kind of work period."),
      // A word whose own sense says nothing of the trouble, filed apart from the sense that does.
      fact("worry", "IS_A", "thought", "A worry is a kind of thought."),
      fact("worry (concern)", "IS_A", "anxiety", "A worry is a kind of anxiety."),
      // The doing in -ing is a word of its own, filed apart from its verb.
      fact("worrying", "IS_A", "agitation", "Worrying is a kind of agitation."),
      // Senses filed under another word, as the dictionary keys each sense by its first word:
      // "jittery" names the jerky movement, and is another word for "edgy", whose form is a kind
      // of anxiety in a sense set apart by a qualifier.
      fact("jittery", "RELATED_IN_FORM", "jitter", "The adjective jittery is related in form to the noun jitter."),
      fact("jitter", "IS_A", "movement", "A jitter is a kind of movement."),
      fact("edgy", "EQUIVALENT_TO", "edgy", "Edgy is another word for jittery."),
      fact("edgy", "RELATED_IN_FORM", "jitteriness", "The adjective edgy is related in form to the noun jitteriness."),
      fact("jitteriness", "IS_A", "anxiety (emotion)", kJitterinessLink),
      // "spew" is another name of vomiting, whose word the dictionary files as another word for an
      // emetic, a form of queasiness.
      fact("vomit (excrete)", "IS_A", "excrete", "To vomit is a way to excrete."),
      fact("emetic", "EQUIVALENT_TO", "emetic", "Emetic is another word for vomit."),
      fact("emetic", "RELATED_IN_FORM", "queasiness", "The noun emetic is related in form to the noun queasiness."),
      // The doing in -ing is filed where the plain verb names a person.
      fact("barf", "IS_A", "person", "A barf is a kind of person."),
      fact("barfing", "RELATED_IN_FORM", "queasiness", "The noun barfing is related in form to the noun queasiness."),
      // Words that only say which the condition is, or how bad, with facts of their own.
      fact("functional", "SIMILAR_TO", "serviceable", "Functional is similar to serviceable."),
      fact("just", "SIMILAR_TO", "fair", "Just is similar to fair."),
      // "panicky" is a form of panic the terror, a kind of fear; panic the scare is a kind of
      // anxiety.
      fact("panicky", "RELATED_IN_FORM", "panic (terror)", "The adjective panicky is related in form to the noun panic."),
      fact("panic (terror)", "IS_A", "fear", "Panic is a kind of fear."),
      fact("panic", "IS_A", "anxiety (emotion)", kPanicLink),
      // "cramp" names the clamp; the muscle's cramp is filed under "spasm", a symptom.
      fact("cramp", "IS_A", "clamp", "A cramp is a kind of clamp."),
      fact("spasm", "EQUIVALENT_TO", "spasm", "Spasm is another word for cramp."),
      fact("spasm", "IS_A", "symptom", "A spasm is a kind of symptom."),
      fact("charley horse", "IS_A", "spasm", kCharleyHorseLink),
      // The same filing leads astray: "wake" is another word for "inflame", whose form names
      // inflammation as arousal, and "cold" another word for the temperature.
      fact("inflame (arouse)", "EQUIVALENT_TO", "inflame (arouse)", "Inflame is another word for wake."),
      fact("inflame (arouse)", "RELATED_IN_FORM", "inflammation (arousal)",
           "The verb inflame is related in form to the noun inflammation."),
      fact("coldness", "EQUIVALENT_TO", "coldness", "Coldness is another word for cold."),
      fact("coldness", "IS_A", "temperature", "Coldness is a kind of temperature."),
      fact("chill", "IS_A", "coldness", "Chill is a kind of coldness."),
      // "tummy" names the paunch, and is another word for the stomach too.
      fact("pot", "EQUIVALENT_TO", "pot", "Pot is another word for tummy."),
      fact("pot", "IS_A", "belly", "A pot is a kind of belly."),
      fact("stomach", "EQUIVALENT_TO", "stomach", "Stomach is another word for tummy."),
      fact("tendonitis", "IS_A", "inflammation", kTendonitisLink),
      fact("inflammation", "IS_A", "symptom", "Inflammation is a kind of symptom."),
      fact("elbow", "IS_A", "hinge joint", "An elbow is a kind of hinge joint."),
      fact("swelling", "IS_A", "symptom", "A swelling is a kind of symptom."),
      // A season, and a determiner the dictionary holds as a word of degree.
      fact("winter", "IS_A", "season", "Winter is a kind of season."),
      fact("all", "SIMILAR_TO", "whole", "All is similar to whole."),
      // A state said with how long it lasts, and words of when and how often that the dictionary
      // holds as things: the drawer "till", the adverb "again".
      fact("awake", "SIMILAR_TO", "sleepless", "Awake is similar to sleepless."),
      fact("hour", "IS_A", "time unit", "An hour is a kind of time unit."),
      fact("till", "IS_A", "drawer", "A till is a kind of drawer."),
      fact("again", "SIMILAR_TO", "anew", "Again is similar to anew."),
      fact("son", "IS_A", "person", "A son is a kind of person."),
      // An adjective that a dictionary files as a person by its noun.
      fact("stiff", "IS_A", "person", "A stiff is a kind of person."),
      // A symptom by its own facts, which a remedy module holds as another name of a condition.
      fact("stitch", "IS_A", "symptom", "A stitch is a kind of symptom."),
      fact("symptom", "HAS_KIND", "stitch", "A kind of symptom is a stitch."),
      fact("knot", "IS_A", "symptom", "A knot is a kind of symptom."),
      fact("stitch", "RELATED_IN_FORM", "stitchy", "The noun stitch is related in form to the adjective stitchy."),
      // A condition by its noun that no remedy fact speaks of and no link takes to one.
      fact("discomfort", "IS_A", "condition", "Discomfort is a kind of condition."),
      fact("uncomfortable", "RELATED_IN_FORM", "discomfort",
           "The adjective uncomfortable is related in form to the noun discomfort."),
      // A trouble of no kind of its own that the links take to one; verbs, particles and
      // prepositions the dictionary holds as things.
      fact("nerves", "IS_A", "psychological state", "Nerves are a kind of psychological state."),
      fact("nerves", "RELATED_IN_FORM", "nervousness", "The noun nerves is related in form to the noun nervousness."),
      fact("nervousness", "IS_A", "anxiety (emotion)", "Nervousness is a kind of anxiety."),
      // A kind whose word has another sense, filed under another word of it, that is a kind of
      // anxiety.
      fact("willies", "IS_A", "unease", "The willies are a kind of unease."),
      fact("unease", "IS_A", "psychological state", "Unease is a kind of psychological state."),
      fact("restiveness", "EQUIVALENT_TO", "restiveness", "Restiveness is another word for unease."),
      fact("restiveness", "IS_A", "anxiety (emotion)", "Restiveness is a kind of anxiety."),
      // A word whose forms in other parts of speech reach, three links out, a kind of anxiety.
      fact("fidgety", "RELATED_IN_FORM", "fidgetiness", "The adjective fidgety is related in form to the noun fidgetiness."),
      fact("fidgetiness", "RELATED_IN_FORM", "antsy", "The noun fidgetiness is related in form to the adjective antsy."),
      fact("antsy", "RELATED_IN_FORM", "antsiness", "The adjective antsy is related in form to the noun antsiness."),
      fact("antsiness", "IS_A", "anxiety (emotion)", "Antsiness is a kind of anxiety."),
      fact("up", "SIMILAR_TO", "upward", "Up is similar to upward."),
      fact("being", "IS_A", "organism", "A being is a kind of organism."),
      fact("seizing", "IS_A", "capture", "A seizing is a kind of capture."),
      fact("woke", "SIMILAR_TO", "aware", "Woke is similar to aware."),
      fact("move", "IS_A", "change", "A move is a kind of change."),
      // Parts of the body, a few kinds below the part a remedy module names a trouble by, and
      // part of a whole it does not.
      fact("knee", "IS_A", "hinge joint", "A knee is a kind of hinge joint."),
      fact("hinge joint", "IS_A", "joint", "A hinge joint is a kind of joint."),
      fact("joint", "IS_A", "body part", "A joint is a kind of body part."),
      fact("knee", "PART_OF", "leg", "A knee is part of a leg."),
      fact("leg", "IS_A", "body part", "A leg is a kind of body part."),
      fact("gut", "IS_A", "body part", "A gut is a kind of body part."),
      fact("colon", "PART_OF", "gut", "A colon is part of a gut."),
      fact("aching", "RELATED_IN_FORM", "ache", "The adjective aching is related in form to the noun ache."),
      // A sense of a complaint filed under a word of many senses.
      fact("aching", "EQUIVALENT_TO", "aching", "Aching is another word for running."),
      fact("bloat", "RELATED_IN_FORM", "bloating", "The verb bloat is related in form to the noun bloating."),
      fact("tea", "IS_A", "beverage", "Tea is a kind of beverage."),
      fact("urge", "IS_A", "motivation", "An urge is a kind of motivation."),
      // Everyday names of one held condition, each with facts of its own.
      fact("leg knots", "IS_A", "symptom", "Leg knots are a kind of symptom."),
      fact("stitch", "IS_A", "symptom", "A stitch is a kind of symptom."),
  };
  // A word of many senses and links, of which the one that reaches the trouble is walked only
  // through the word's own forms: "edge" the urgency is a form of "edgy".
  for (int rim = 0; rim < 60; ++rim) {
    const std::string other = "rim " + std::to_string(rim);
    description.facts.push_back(fact("edge", "SIMILAR_TO", other, "Edge is similar to " + other + "."));
  }
  description.facts.push_back(
      fact("edge (urgency)", "RELATED_IN_FORM", "edgy", "The noun edge is related in form to the adjective edgy."));
  // The word's own sense is a place.
  description.facts.push_back(fact("edge", "IS_A", "location", "An edge is a kind of location."));
  description.index_facts = true;
  return description;
}

// Remedies for conditions the herbal module lacks, one filed under another of its names.
writer::ModuleDescription more_remedies() {
  writer::ModuleDescription description =
      module_description("more-remedies", {},
                         {{"sleeplessness", "insomnia"}, {"leg knots", "muscle cramps"}, {"stitch", "muscle cramps"},
                          {"knot", "muscle cramps"}, {"leg cramps", "muscle cramps"},
                          {"tossing and turning", "insomnia"}, {"numb toes", "muscle cramps"},
                          {"aching joints", "joint inflammation"}, {"gut pain", "bloating"}, {"cold", "chest cold"}},
                         {{"TREATS_CONDITION", {"treats"}}});
  description.sources = {{"Sleep and cramp review", ""}};
  description.facts = {
      fact("magnesium", "TREATS_CONDITION", "muscle cramps", "Magnesium may ease tight muscles at night."),
      fact("valerian", "TREATS_CONDITION", "insomnia", "Valerian may help people fall asleep."),
      fact("peppermint", "TREATS_CONDITION", "bloating", "Peppermint oil may ease bloating."),
      fact("willow bark", "TREATS_CONDITION", "joint inflammation", "Willow bark may ease joint inflammation."),
      fact("elderberry", "TREATS_CONDITION", "chest cold", "Elderberry may shorten a chest cold."),
  };
  description.index_facts = true;
  return description;
}

class QuestionTopics : public QuestionsTest {
 protected:
  void SetUp() override {
    QuestionsTest::SetUp();
    base_ = load_with_indexes({herbs_module(), more_remedies(), everyday_dictionary()});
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
      "nausea after the curry last night, what should i have",
      "what can i take for nausea at night",
      "i get nausea on long car trips, anything that helps",
      "what can i take for nausea before my wedding",
      "my husband has nausea, what can he take",
      "nausea lately, anything natural?",
      // Words of asking after the condition, and a remedy question's other words around it.
      "nausea lately, any ideas?",
      "nausea at the office, anything i can take",
      "nausea before every exam, what should i pack",
      "my husband has had nausea ever since his new shifts, what could he take",
      "nausea after eating out at restaurants, whats a natural fix",
      // A trouble told, not asked about.
      "my husband gets nausea after his late tennis matches",
      "nausea at mile 20 of every marathon i run",
      // How to act on it, asked in a clause of its own.
      "nausea on every ferry trip, how do i get over it",
      // What to do, suggest or settle it with, asked after it.
      "my dad has nausea most evenings, what would you suggest for him?",
      "the doctor says my nausea is mild. what can i do about it?",
      "nausea after cycling club rides is normal, isn't it? what settles it?",
      // A condition no remedy speaks of, after a preposition, says in whom it comes.
      "the nurse said my nausea is common in pregnancy, what helps",
      // Another person named, which withholds products, still asks what helps.
      "constant nausea with the new baby and work",
      // Asides that ask nothing.
      "nausea every morning for no reason", "nausea again after dinner and i don't know why",
      // What is said of "it" when something happens is the weather, where another trouble is told.
      "nausea whenever it's cold out, what helps", "nausea if it gets really cold, any ideas?",
      // How people deal with it asks what helps.
      "how do people get rid of nausea",
  };
  for (const char* question : questions) {
    const std::vector<std::string> facts = facts_of(question);
    EXPECT_TRUE(leads_with_remedy(facts, "Ginger")) << question << ": " << ::testing::PrintToString(facts);
    for (const std::string& fact : facts) {
      EXPECT_FALSE(fact.starts_with("A kind of meal") || fact.starts_with("Dinner is") || fact.starts_with("A night") ||
                   fact.starts_with("A wedding") || fact.starts_with("A husband") ||
                   fact.starts_with("A restaurant") || fact.starts_with("A get") || fact.starts_with("A fix") ||
                   fact.starts_with("A pregnancy") ||
                   fact.starts_with("A curry"))
          << question << ": " << fact;
    }
  }
  // A word of no kind or of a circumstance right before the condition says which it is, and its
  // facts stay out.
  for (const char* question :
       {"what helps functional nausea", "gp said its just nausea, what helps", "what helps stiff nausea"}) {
    const std::vector<std::string> facts = facts_of(question);
    EXPECT_TRUE(leads_with_remedy(facts, "Ginger")) << question << ": " << ::testing::PrintToString(facts);
    for (const std::string& fact : facts)
      EXPECT_FALSE(fact.starts_with("Functional") || fact.starts_with("Just") || fact.starts_with("A stiff"))
          << question << ": " << fact;
  }
  // A condition that no remedy fact or link reaches only says how the held one feels: the trouble
  // told is the held one, and what helps it leads.
  for (const char* question : {"i've got nausea and it's really uncomfortable", "uncomfortable nausea all day"}) {
    const std::vector<std::string> facts = facts_of(question);
    EXPECT_TRUE(leads_with_remedy(facts, "Ginger")) << question << ": " << ::testing::PrintToString(facts);
    for (const std::string& fact : facts) EXPECT_FALSE(fact.starts_with("The adjective uncomfortable")) << question;
  }
  // Other names of one held condition, alone or together, reach its remedies, though one is a word
  // with facts of its own.
  // A trouble the links reach, right after someone whose it is, is theirs.
  for (const char* question : {"my son's queasiness after the ferry, what can he take", "my husband's queasiness"}) {
    const std::vector<std::string> facts = facts_of(question);
    EXPECT_TRUE(leads_with_remedy(facts, "Ginger")) << question << ": " << ::testing::PrintToString(facts);
  }
  // A name that holds "and" is one name.
  for (const char* question : {"tossing and turning all night, what helps", "another night of tossing and turning"}) {
    const std::vector<std::string> facts = facts_of(question);
    EXPECT_TRUE(leads_with_remedy(facts, "Chamomile") || leads_with_remedy(facts, "Valerian"))
        << question << ": " << ::testing::PrintToString(facts);
  }
  // So does a name told as a statement about its noun.
  for (const char* question : {"my toes are numb every evening, what helps", "toes feel numb again",
                               "my toes have been really numb", "toes are a bit numb lately, what helps",
                               "toes numb again, what helps"}) {
    const std::vector<std::string> facts = facts_of(question);
    EXPECT_TRUE(leads_with_remedy(facts, "Magnesium")) << question << ": " << ::testing::PrintToString(facts);
  }
  // A trouble told by the part of the body it is felt in is the condition named by that part and
  // such a complaint, however far below the part it stands.
  for (const char* question : {"my knees ache, what helps", "aching knees", "knees ache every winter"}) {
    const std::vector<std::string> facts = facts_of(question);
    EXPECT_TRUE(leads_with_remedy(facts, "Willow bark")) << question << ": " << ::testing::PrintToString(facts);
  }
  for (const char* question : {"my gut aches after dinner", "gut ache, anything natural", "my colon aches"}) {
    const std::vector<std::string> facts = facts_of(question);
    EXPECT_TRUE(leads_with_remedy(facts, "Peppermint")) << question << ": " << ::testing::PrintToString(facts);
  }
  // A part named with no complaint is asked about as itself, and a word that shares a sense with a
  // complaint only by another word of its own complains of nothing.
  for (const char* question : {"what is a knee", "is a knee part of a leg", "running shoes for bad knees"}) {
    const std::vector<std::string> facts = facts_of(question);
    EXPECT_FALSE(leads_with_remedy(facts, "Willow bark")) << question << ": " << ::testing::PrintToString(facts);
  }
  // Two names of one held condition ask about that one condition.
  for (const char* question :
       {"how do i get rid of leg cramps and leg knots", "how do i ease leg knots and a stitch"}) {
    const std::vector<std::string> facts = facts_of(question);
    EXPECT_TRUE(leads_with_remedy(facts, "Magnesium")) << question << ": " << ::testing::PrintToString(facts);
    EXPECT_TRUE(profile_question(base_, question).seeks_remedy) << question;
  }
  // A part of the body and a complaint about it name the held condition though "it" is said to be
  // cold when they ache.
  for (const char* question : {"my knees ache whenever it's cold", "knees ache when it gets cold, what helps"}) {
    const std::vector<std::string> facts = facts_of(question);
    EXPECT_TRUE(leads_with_remedy(facts, "Willow bark")) << question << ": " << ::testing::PrintToString(facts);
  }
  // So does a word in -ed that names nothing, by its plain verb.
  for (const char* question : {"stitch, what helps", "leg knots and a stitch, what helps",
                               "a stitch and leg knots every night", "calves knotted every night, what helps"}) {
    const std::vector<std::string> facts = facts_of(question);
    EXPECT_TRUE(leads_with_remedy(facts, "Magnesium")) << question << ": " << ::testing::PrintToString(facts);
  }
  // Asked after the condition, suggesting or settling is asking for a remedy.
  for (const char* question : {"my dad has nausea most evenings, what would you suggest for him?",
                               "nausea after cycling club rides is normal, isn't it? what settles it?"})
    EXPECT_TRUE(profile_question(base_, question).seeks_remedy) << question;
  // Alone, a circumstance is what the question is about.
  const std::vector<std::string> dinner = facts_of("what is dinner");
  ASSERT_FALSE(dinner.empty());
  EXPECT_EQ(dinner.front(), "Dinner is a kind of meal.");
  // So is it in a question of what it is, beside what it is asked to be.
  for (const char* question : {"is a tomato a fruit", "is dinner a meal"}) {
    const auto subjects = select_subject_phrases(profile_question(base_, question).phrases);
    EXPECT_EQ(subjects.size(), 2u) << question;
  }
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
      // Written apart, held as one word.
      {"belly ache after dinner, what helps", "Ginger can help with indigestion", kBellyacheLink},
      {"car sickness, anything natural?", "Ginger", "Car sickness is a kind of motion sickness."},
      // The sense reached is another name of what a remedy module holds.
      {"sleepless nights, what helps", "Valerian", kSleeplessLink},
      // A kind named by what marks it reaches that mark through its first word's forms.
      {"what helps with arthritis", "Ginger may reduce",
       "The adjective inflammatory is related in form to the noun inflammation."},
      // Words of one trouble that no module holds together; the condition's kind as people say it.
      {"what helps calf cramps", "Magnesium", nullptr},
      {"cramps in my calves, anything natural", "Magnesium", nullptr},
      {"sick to my stomach, what helps", "Ginger", "Sick is similar to nauseated."},
      // A feeling of a doing only frames it.
      {"feel like throwing up, any remedy", "Ginger", "The verb throw up is related in form to the noun nausea."},
      // Another sense of the word, which no surface names.
      {"what helps with worry", "Chamomile", "A worry is a kind of anxiety."},
      // A trouble told, not asked, in a word that reaches the condition.
      {"feeling queasy all morning", "Ginger", "The adjective queasy is related in form to the noun queasiness."},
      // A sense filed under another word: "jittery" as "edgy"; a condition's word as another
      // word of the sense people mean ("cramp" for "spasm").
      {"what's good for feeling jittery", "Chamomile", kJitterinessLink},
      {"woke up with a charley horse, what helps", "Magnesium", kCharleyHorseLink},
      // A kind of a form of a form of the word, past the entities the walk holds.
      {"i feel on edge all the time, what helps", "Chamomile", kJitterinessLink},
      // A place by its own sense, where nothing else is asked about.
      {"on edge lately, anything natural?", "Chamomile", kJitterinessLink},
      // A name written together as a tag.
      {"#commoncold #winter what do you take", "Zinc", nullptr},
      // Its first word may be short.
      {"#legcramps at 2am again", "Magnesium", nullptr},
      // A doing in -ing is its plain verb in another form.
      {"i can't stop worrying, what helps", "Chamomile", "A worry is a kind of anxiety."},
      // Another name of an entity is read by the entity's own name too.
      {"what helps when you spew", "Ginger", nullptr},
      // A plain verb is its doing in -ing, after a feeling and an intention that only frame it.
      {"felt like i'm gonna barf all day, what helps", "Ginger", nullptr},
      // A form of the word has that word's every sense.
      {"i get panicky in crowds, what can i take", "Chamomile", kPanicLink},
      {"what helps muscle spasms", "Magnesium", nullptr},
      // A doing no module names in this form, read by its plain verb.
      {"what helps my calf cramping at night", "Magnesium", nullptr},
      // Two words of one trouble, one read as what it is another word for.
      {"what helps a tummy ache", "Ginger can help with indigestion", kStomachacheLink},
      // A state with how long it lasts, lain in; a time it lasts till and how often it comes.
      {"lying awake for hours, what helps", "Valerian", nullptr},
      {"i lie awake for hours", "Valerian", nullptr},
      {"lying awake till 4am again", "Valerian", nullptr},
      // What is taken when the trouble comes is taken for it, though no word names a condition.
      {"what do you take when you lie awake for hours", "Valerian", nullptr},
      // A quantity that says how much of the trouble there is.
      {"bit queasy today, any ideas?", "Ginger", nullptr},
      // A word no module holds as a thing, beside a meal that only says when.
      {"so bloated after dinner, any remedy", "Peppermint", nullptr},
      // A trouble named with the asker's possessive, which names no one ("my nerves").
      {"my nerves have been shot since the move", "Chamomile", nullptr},
      // The kind's word in its other senses.
      {"the willies before exams, anything natural?", "Chamomile", nullptr},
      // The kind of the word's last form, past the links walked.
      {"fidgety nights, what helps", "Chamomile", nullptr},
      // A verb's particle names nothing; "being" and "woke" only say how and when.
      {"what's good when my calf cramps up", "Magnesium", nullptr},
      // ...nor does it join the words before it to what follows ("up in bed").
      {"my calves cramp up in bed, anything natural", "Magnesium", nullptr},
      {"what's good for being awake all night", "Valerian", nullptr},
      {"woke up queasy again", "Ginger", nullptr},
      // An urge frames the doing after it.
      {"natural remedy for the urge to throw up", "Ginger", nullptr},
      // A word no module names tells the trouble beside what it came after.
      {"always bloated after my tea", "Peppermint", nullptr},
      // A trouble told of someone else.
      {"my son gets queasy on every trip", "Ginger", nullptr},
      // Help asked after the trouble is first named, where other words of it follow.
      {"tendonitis in my elbow, what helps the swelling", "Ginger may reduce", kTendonitisLink},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> facts = facts_of(c.question);
    EXPECT_TRUE(leads_with_remedy(facts, c.remedy)) << c.question << ": " << ::testing::PrintToString(facts);
    if (c.link == nullptr) continue;
    const auto link = std::find(facts.begin(), facts.end(), c.link);
    ASSERT_NE(link, facts.end()) << c.question << ": " << ::testing::PrintToString(facts);
    EXPECT_GE(link - facts.begin(), 1) << c.question;
  }
  // Help asked for a trouble told as what someone does, in a clause of its own, seeks a remedy
  // once the words reach a condition.
  EXPECT_TRUE(profile_question(base_, "what helps if you worry").seeks_remedy);
  // Another word's sense reaches a condition only where it is one: neither inflammation as
  // arousal nor the temperature stands for what a remedy eases.
  for (const char* question : {"what helps when i wake at night", "what helps with the chill in the house"}) {
    const std::vector<std::string> facts = facts_of(question);
    EXPECT_FALSE(leads_with_remedy(facts, "Ginger") || leads_with_remedy(facts, "Turmeric") ||
                 leads_with_remedy(facts, "Garlic") || leads_with_remedy(facts, "Zinc"))
        << question << ": " << ::testing::PrintToString(facts);
  }
  // A word a remedy module speaks of keeps its own reading, though the two words join into another.
  const std::vector<std::string> bread = facts_of("is ginger bread ok with warfarin");
  ASSERT_FALSE(bread.empty());
  EXPECT_EQ(bread.front(), kGingerCaution) << ::testing::PrintToString(bread);
  // A word asked about for itself is answered by its own facts: no walk.
  const std::vector<std::string> defined = facts_of("what is a stomachache");
  ASSERT_FALSE(defined.empty());
  EXPECT_TRUE(defined.front().starts_with("Stomachache") || defined.front().starts_with("A stomachache"))
      << ::testing::PrintToString(defined);
}

// Where the frame asks for what a remedy is for, the phrase is read as a condition, and a
// circumstance of no known kind right before another ("long car trips") goes with it.
TEST_F(QuestionTopics, ThePlaceInTheFrameDecidesTheReading) {
  // A building is a place; the verb after a person and a noun of remedy ask, they name nothing.
  for (const char* question : {"i get nausea on long car trips, anything that helps",
                               "my husband gets nausea at the restaurant, whats a natural fix",
                               // "ever" only joins; "ones" stands for what is asked.
                               "nausea ever since my holiday, which ones help",
                               // Asking for something for the trouble; nouns of advice ask.
                               "i feel nausea all morning, anything for that?",
                               "nausea after every meal, any suggestions?",
                               // A kind of help asked, though a dictionary files the word as a plant.
                               "herbal remedies for nausea",
                               // A time by its kind; a quantity before a word says how much.
                               "nausea today, any ideas?",
                               "a bit sick with nausea, any ideas?"}) {
    const QuestionProfile profile = profile_question(base_, question);
    EXPECT_TRUE(profile.seeks_remedy) << question;
    const auto subjects = select_subject_phrases(profile.phrases);
    ASSERT_EQ(subjects.size(), 1u) << question;
    EXPECT_EQ(subjects.front().get().words, (std::vector<std::string>{"nausea"})) << question;
  }
  // An urge frames the doing after it and is no subject.
  {
    const QuestionProfile profile = profile_question(base_, "natural remedy for the urge to throw up");
    for (const auto& subject : select_subject_phrases(profile.phrases))
      EXPECT_NE(join_tokens(subject.get().words), "urge");
  }
  // A doing with its particle tells what the subject before it does: "seizing" is no second thing.
  {
    const QuestionProfile profile = profile_question(base_, "legs seizing up after my run, what can i take");
    const auto subjects = select_subject_phrases(profile.phrases);
    ASSERT_EQ(subjects.size(), 1u);
    EXPECT_EQ(subjects.front().get().words.front().substr(0, 3), "leg");
  }
  // The words of the trouble stay what is asked about beside a time: a word between them and the
  // time is no verb between two subjects, and a word before a preposition or a determiner
  // modifies nothing after it.
  for (const char* question : {"swelling elbows in winter"}) {
    const QuestionProfile profile = profile_question(base_, question);
    std::vector<std::string> asked;
    for (const auto& subject : select_subject_phrases(profile.phrases))
      asked.push_back(join_tokens(subject.get().words));
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked.size(), 2u) << question << ": " << ::testing::PrintToString(asked);
    EXPECT_TRUE(std::find(asked.begin(), asked.end(), "elbow") != asked.end()) << question;
  }
  // A part of the body and a complaint about it name the held condition, and the time stays aside.
  {
    const QuestionProfile profile = profile_question(base_, "elbows ache all winter");
    const auto subjects = select_subject_phrases(profile.phrases);
    ASSERT_EQ(subjects.size(), 1u);
    EXPECT_EQ(join_tokens(subjects.front().get().words), "joint inflammation");
  }
  // A doing in -ing that no module names is its plain verb's, beside a subject that one does,
  // asked about or told.
  for (const char* question : {"hamstring spasming every time i sprint, what helps", "hamstring spasming again"}) {
    const QuestionProfile profile = profile_question(base_, question);
    EXPECT_TRUE(profile.seeks_remedy) << question;
    std::vector<std::string> asked;
    for (const auto& subject : select_subject_phrases(profile.phrases)) asked.push_back(join_tokens(subject.get().words));
    EXPECT_TRUE(std::find(asked.begin(), asked.end(), "muscle cramps") != asked.end())
        << question << ": " << ::testing::PrintToString(asked);
  }
  // A trouble the links reach is no medicine taken beside: suffering with it asks no risk.
  for (const char* question : {"my mum suffers with her nerves, anything natural?", "suffering with nerves lately"})
    EXPECT_FALSE(profile_question(base_, question).about_risks) << question;
  // A condition named alone, or as the state something is taken in, tells no trouble.
  for (const char* question : {"nausea", "ashwagandha while pregnant"})
    EXPECT_FALSE(profile_question(base_, question).seeks_remedy) << question;
  // A tag that asks whether a statement holds is no subject, and makes the statement a yes/no
  // question.
  const QuestionProfile tagged = profile_question(base_, "ginger is good for nausea, right?");
  EXPECT_TRUE(tagged.frame.yes_no);
  for (const auto& subject : select_subject_phrases(tagged.phrases))
    EXPECT_NE(subject.get().words, (std::vector<std::string>{"right"}));
  // "says" after a person is how the question is told, not a subject.
  const QuestionProfile told = profile_question(base_, "my doctor says i have nausea, is there anything herbal");
  const auto told_subjects = select_subject_phrases(told.phrases);
  ASSERT_EQ(told_subjects.size(), 1u);
  EXPECT_EQ(told_subjects.front().get().words, (std::vector<std::string>{"nausea"}));
}

}  // namespace
}  // namespace tolvaran::testing
