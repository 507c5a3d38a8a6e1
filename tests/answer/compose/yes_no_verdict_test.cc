#include "src/answer/compose/yes_no_verdict.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {
namespace {

SupportingFact said(std::string statement, std::string subject, std::string relation, std::string object) {
  SupportingFact fact;
  fact.statement = std::move(statement);
  fact.subject = std::move(subject);
  fact.relation = std::move(relation);
  fact.object = std::move(object);
  return fact;
}

struct Reading {
  bool yes_no = true;
  bool about_risks = false;
  bool either_or = false;
  bool asks_if_same = false;
};

QuestionProfile profile_of(Reading reading) {
  QuestionProfile profile;
  profile.frame.yes_no = reading.yes_no;
  profile.about_risks = reading.about_risks;
  profile.frame.offers_alternatives = reading.either_or;
  profile.asks_if_same = reading.asks_if_same;
  return profile;
}

// Only a fact that relates two subjects joins them: one that speaks of both at its ends or in
// its statement, or says that one is a kind of a longer name ending in the other. A sentence of
// the summary that holds both words does not. A longer name that ends in a subject is a kind of
// it ("leg cramps" for "cramp") unless a fact files it under another kind ("cotton rose"); one
// that only holds it is something else ("vegetable stew").
TEST(JudgeYesNo, OnlyAFactThatRelatesTwoSubjectsJoinsThem) {
  const SupportingFact valerian_kind = said("A kind of flower is a valerian.", "flower", "HAS_KIND", "valerian");
  const SupportingFact alcohol_kind = said("An alcohol is a kind of beverage.", "alcohol", "IS_A", "beverage");
  const struct {
    std::string_view label;
    Reading reading;
    std::vector<QuestionSubject> subjects;
    std::vector<SupportingFact> facts;
    VerdictKind verdict;
  } cases[] = {
      {"apart", {.about_risks = true}, {{"valerian", {}}, {"alcohol", {}}}, {valerian_kind, alcohol_kind},
       VerdictKind::kNothingTogether},
      {"one subject", {.about_risks = true}, {{"valerian", {}}}, {valerian_kind, alcohol_kind}, VerdictKind::kCautions},
      {"joined by a caution",
       {.about_risks = true},
       {{"valerian", {}}, {"alcohol", {}}},
       {valerian_kind, said("Valerian adds to the sedation of alcohol.", "valerian", "INTERACTS_WITH", "sedative")},
       VerdictKind::kCautions},
      {"a longer name",
       {},
       {{"rose", {"rose"}}, {"flower", {"flower"}}},
       {said("A rose is a kind of shrub.", "rose", "IS_A", "shrub"),
        said("A cotton rose is a kind of flower.", "cotton rose (flower)", "IS_A", "flower")},
       VerdictKind::kNothingTogether},
      {"a name the subject stands for",
       {},
       {{"vitamin c", {"vitamin C"}}, {"cold", {"cold", "common cold"}}},
       {said("Regular vitamin C may shorten a common cold.", "vitamin C", "DECREASES", "common cold")},
       VerdictKind::kEvidence},
      {"a derived form",
       {},
       {{"magnesium", {}}, {"sleep", {}}},
       {said("Magnesium may help older adults fall asleep sooner.", "magnesium", "ALLEVIATES", "insomnia")},
       VerdictKind::kEvidence},
      {"a kind of a longer name",
       {},
       {{"potato", {}}, {"vegetable", {}}},
       {said("A potato is a kind of root vegetable.", "potato", "IS_A", "root vegetable")},
       VerdictKind::kEvidence},
      {"a longer name that ends in the subject",
       {},
       {{"magnesium", {}}, {"cramp", {}}},
       {said("Magnesium is often taken for night time leg cramps.", "magnesium", "TREATS_CONDITION", "leg cramps")},
       VerdictKind::kEvidence},
      {"part of a longer name",
       {},
       {{"potato", {}}, {"vegetable", {}}},
       {said("A potato is part of a vegetable stew.", "potato", "PART_OF", "vegetable stew")},
       VerdictKind::kNothingTogether},
      // The definition "Seahorse: small fish with horse-like heads" holds both words and
      // relates nothing.
      {"words side by side",
       {},
       {{"seahorse", {}}, {"horse", {}}},
       {said("A seahorse is a kind of pipefish.", "seahorse", "IS_A", "pipefish")},
       VerdictKind::kNothingTogether},
  };
  // Up its broader terms a penguin is a bird, though no fact of the answer says so.
  const std::vector<QuestionSubject> penguin = {{"penguin", {"penguin"}}, {"bird", {"bird"}}};
  const std::vector<SupportingFact> seabird = {
      said("A penguin is a kind of sphenisciform seabird.", "penguin", "IS_A", "sphenisciform seabird")};
  EXPECT_EQ(judge_yes_no(profile_of({}), penguin, seabird).kind, VerdictKind::kNothingTogether);
  EXPECT_EQ(judge_yes_no(profile_of({}), penguin, seabird, true).kind, VerdictKind::kEvidence);
  for (const auto& c : cases) {
    const YesNoVerdict verdict = judge_yes_no(profile_of(c.reading), c.subjects, c.facts);
    EXPECT_EQ(verdict.kind, c.verdict) << c.label;
    if (verdict.kind == VerdictKind::kNothingTogether) {
      EXPECT_EQ(verdict.first, c.subjects[0].words) << c.label;
      EXPECT_EQ(verdict.second, c.subjects[1].words) << c.label;
    }
  }
}

// Asked whether two subjects are one, only an entity that both stand for or a fact of sameness
// makes them one; a fact that merely relates them does not.
TEST(JudgeYesNo, TheSameAsAsksForAFactThatMakesThemOne) {
  const Reading same{.asks_if_same = true};
  const std::vector<QuestionSubject> vitamin = {{"ascorbic acid", {"vitamin C"}}, {"vitamin c", {"vitamin C"}}};
  const std::vector<SupportingFact> vitamin_facts = {
      said("Vitamin C supports the immune system.", "vitamin C", "SUPPORTS", "immune system")};
  EXPECT_EQ(judge_yes_no(profile_of(same), vitamin, vitamin_facts).kind, VerdictKind::kEvidence);
  const std::vector<QuestionSubject> dog = {{"dog", {"dog"}}, {"domestic dog", {"domestic dog"}}};
  const std::vector<SupportingFact> dog_facts = {
      said("Dog is another word for domestic dog.", "dog", "EQUIVALENT_TO", "domestic dog")};
  EXPECT_EQ(judge_yes_no(profile_of(same), dog, dog_facts).kind, VerdictKind::kEvidence);
  const std::vector<QuestionSubject> cold = {{"cold", {"common cold"}}, {"flu", {"influenza"}}};
  const std::vector<SupportingFact> cold_facts = {
      said("A cold is milder than the flu.", "common cold", "DIFFERS_FROM", "influenza")};
  EXPECT_EQ(judge_yes_no(profile_of(same), cold, cold_facts), (YesNoVerdict{VerdictKind::kNotOne, "cold", "flu"}));
}

// No verdict where no yes or no answers: a question that is not yes/no, one that offers
// alternatives ("is garlic a herb or a vegetable"), or one without facts.
TEST(JudgeYesNo, NoVerdictWithoutAYesNoToGive) {
  const std::vector<QuestionSubject> garlic = {{"garlic", {}}, {"herb", {}}, {"vegetable", {}}};
  const std::vector<SupportingFact> facts = {said("Garlic is a herb.", "garlic", "IS_A", "herb")};
  EXPECT_EQ(judge_yes_no(profile_of({.yes_no = false}), garlic, facts).kind, VerdictKind::kNone);
  EXPECT_EQ(judge_yes_no(profile_of({.either_or = true}), garlic, facts).kind, VerdictKind::kNone);
  EXPECT_EQ(judge_yes_no(profile_of({}), garlic, {}).kind, VerdictKind::kNone);
  EXPECT_EQ(judge_yes_no(profile_of({}), garlic, facts).kind, VerdictKind::kEvidence);
}

// A caution counts when its ends are what was asked: either end for one subject that names a
// caution's end, two of them for more, any caution when none does.
TEST(MarkAskedCautions, ACautionCountsWhenItsEndsWereAsked) {
  const std::vector<SupportingFact> facts = {
      said("Garlic can increase the effect of warfarin.", "garlic", "INTERACTS_WITH", "warfarin"),
      said("Ginger may add to the effect of warfarin.", "ginger", "INTERACTS_WITH", "warfarin"),
      said("Garlic may lower the number of colds.", "garlic", "DECREASES", "common cold"),
  };
  const struct {
    std::string_view label;
    std::vector<QuestionSubject> subjects;
    std::vector<bool> asked;
  } cases[] = {
      {"garlic", {{"garlic", {"garlic"}}}, {true, false, false}},
      {"warfarin", {{"warfarin", {"warfarin"}}}, {true, true, false}},
      {"garlic and warfarin", {{"garlic", {"garlic"}}, {"warfarin", {"warfarin"}}}, {true, false, false}},
      // A subject that names no caution's end does not narrow them.
      {"garlic and pregnancy", {{"garlic", {"garlic"}}, {"pregnancy", {"pregnancy"}}}, {true, false, false}},
      {"supplements and warfarin", {{"supplements", {}}, {"warfarin", {"warfarin"}}}, {true, true, false}},
      {"nothing named", {}, {true, true, false}},
  };
  for (const auto& c : cases) {
    std::vector<SupportingFact> marked = facts;
    mark_asked_cautions(marked, c.subjects);
    std::vector<bool> asked;
    for (const SupportingFact& fact : marked) asked.push_back(fact.asked_caution);
    EXPECT_EQ(asked, c.asked) << c.label;
  }
}

}  // namespace
}  // namespace tolvaran
