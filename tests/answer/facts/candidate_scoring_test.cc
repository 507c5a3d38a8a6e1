// Candidate scoring: the migraines example component by component, then each component over
// a table of facts, the hits that yield nothing, and the intent relations of the request.
#include "src/answer/scoring/candidate_scoring.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/question/question_word_lists.h"
#include "src/answer/words/amount_words.h"
#include "tests/answer/facts/fact_fixture.h"

namespace tolvaran::testing {
namespace {

// Builds a subject phrase of weight 1.0, so its coverage is not scaled down. The position is its
// token index in the question and matters once a relation hint is set, since it is then weighed
// against relation_start. Tests without a hint leave it at 0.
QuestionPhrase subject_phrase(std::vector<std::string> words, std::uint64_t position = 0,
                              std::vector<WordSet> alternatives = {}) {
  return QuestionPhrase{.words = std::move(words), .alternatives = std::move(alternatives), .position = position,
                        .weight = 1.0f, .is_subject = true};
}

// Builds a phrase that is not a subject. It adds coverage times its weight but earns no entity
// bonus: "garlic" at 0.6 scores 0.6 even on a fact whose subject is exactly garlic.
QuestionPhrase word_phrase(std::vector<std::string> words, float weight, std::vector<WordSet> alternatives = {}) {
  return QuestionPhrase{.words = std::move(words), .alternatives = std::move(alternatives), .position = 0,
                        .weight = weight, .is_subject = false};
}

// Starts from a question without a relation hint, so relation direction rests on the sides of the
// subject phrases alone. Tests that need a hint, its start token or the copular flag set them on
// the returned profile.
QuestionProfile profile_of(std::vector<QuestionPhrase> phrases, QuestionIntent intent = QuestionIntent::General,
                           bool seeks_remedy = false) {
  return QuestionProfile{.phrases = std::move(phrases), .relation_hint = std::nullopt, .relation_start = 0,
                         .seeks_remedy = seeks_remedy, .intent = intent};
}

// Turns a constant word list into the set type that phrases take as alternatives. The array length
// N is deduced, so a list can grow without a change here.
template <std::size_t N>
WordSet word_set(const std::array<std::string_view, N>& words) {
  WordSet set;
  for (std::string_view word : words) set.emplace(word);
  return set;
}

// Scores facts against the modules that a test has put into kb_ through load. Each test must load
// before it scores, because the hits name module "m" and the ids of its facts.
class CandidateScoringTest : public FactModulesTest {
 protected:
  // The one scored fact of a single hit on fact `index` of module "m".
  ScoredFact score(std::size_t index, const QuestionProfile& profile, float hit_score = 1.0f,
                   float max_hit_score = 1.0f) {
    // Sends a single hit through the same entry point as a full search. With both scores left at
    // 1.0 the hit has the whole search share, so tests of other components can ignore it.
    CandidateScores scores =
        score_candidate_facts({SearchHit{.module = "m", .fact_id = id(index), .score = hit_score}}, kb_, profile,
                              max_hit_score);
    std::optional<ScoredFact> scored = scores.next();
    // Non-fatal checks are needed here, since the ASSERT macros work only in functions that return
    // void. If nothing was scored, the index is printed and a default ScoredFact goes back, so the
    // caller's comparison can still run.
    EXPECT_TRUE(scored) << index;
    // A second call must come back empty: one hit gives at most one scored fact.
    EXPECT_FALSE(scores.next());
    return scored.value_or(ScoredFact{});
  }
};

// "what causes migraines": the relation words stand at token 1, the subject phrase at token 2.
TEST_F(CandidateScoringTest, MigrainesExampleComponentByComponent) {
  // After subject, relation and object come the confidence and the evidence count. The three facts
  // put migraines on the object side, on the subject side of a passive relation, and on the wrong
  // side of the active one.
  load({fact_module("m", {
                             {"stress", "CAUSES", "migraines", 1.0, 1, std::nullopt, "Stress causes migraines."},
                             {"migraines", "CAUSED_BY", "stress", 0.6, 20, std::nullopt, "Migraines are caused by stress."},
                             {"migraines", "CAUSES", "stress", 1.0, 1, std::nullopt, "Migraines cause stress."},
                         })});
  // Position 2 lies after relation_start 1, so under the hint CAUSES the phrase is expected as the
  // object. Both spellings are accepted as variants, and the phrase itself matches the facts'
  // plural exactly.
  QuestionProfile profile =
      profile_of({subject_phrase({"migraines"}, 2, {WordSet{"migraines", "migraine"}})}, QuestionIntent::Cause);
  profile.relation_hint = "CAUSES";
  profile.relation_start = 1;

  // With a maximum of 8, these hits have search shares of 1, 0.5 and 0.25, of which the first two
  // are checked below as txt.
  const std::vector<SearchHit> hits = {{"m", id(0), 8.0f}, {"m", id(1), 4.0f}, {"m", id(2), 2.0f}};
  CandidateScores scores = score_candidate_facts(hits, kb_, profile, 8.0f);

  // The phrase is the whole object, after the relation words: it should be the object, and is.
  const float cov = 1.0f + 0.15f + 0.25f;  // whole entity: 1.0 x weight 1.0, then both bonuses
  // value() throws on an empty result, so the test stops here instead of comparing fields of a
  // fact that is not there.
  const ScoredFact active = scores.next().value();
  EXPECT_EQ(active.fact_id, id(0));
  EXPECT_EQ(active.module_position, 0u);
  EXPECT_EQ(active.cov, cov);
  EXPECT_EQ(active.rel, 0.8f);
  EXPECT_EQ(active.intent_fit, 0.45f);
  EXPECT_EQ(active.echo, 0.0f);
  EXPECT_EQ(active.dang, 0.0f);
  EXPECT_EQ(active.sup, 0.2f);  // ln 1 = 0, confidence 1
  EXPECT_EQ(active.txt, 0.3f);
  // Echo and dang are penalties and are subtracted; the other five parts add up, here to about
  // 3.15. EXPECT_EQ compares floats exactly, so the terms stand in a fixed order: adding them in
  // another order could round differently.
  EXPECT_EQ(active.fact.score, cov + 0.8f + 0.45f - 0.0f - 0.0f + 0.2f + 0.3f);
  EXPECT_EQ(active.fact.source, "");  // built without its source
  EXPECT_EQ(active.fact.statement, "Stress causes migraines.");

  // CAUSED_BY is a passive form of the hint, so the subject side is the expected one.
  const ScoredFact passive = scores.next().value();
  EXPECT_EQ(passive.cov, cov);
  EXPECT_EQ(passive.rel, 0.8f);
  EXPECT_EQ(passive.intent_fit, 0.45f);
  // ln 20 × 0.15 is about 0.449, just under the cap of 0.45. The confidence 0.6 is expected back
  // as 153 steps of 255 and adds 0.12, so support is about 0.569.
  EXPECT_EQ(passive.sup, std::fmin(std::log(20.0f) * 0.15f, 0.45f) + (153.0f / 255.0f) * 0.2f);
  EXPECT_EQ(passive.txt, 0.5f * 0.3f);

  // The phrase stands where the hint's object belongs but is the fact's subject.
  const ScoredFact reversed = scores.next().value();
  // The float nearest 0.2 would fail here. 1.0f - 0.8f lands one step below it, and nextafter
  // towards zero names that same value, which is why both checks hold together.
  EXPECT_EQ(reversed.rel, std::nextafter(0.2f, 0.0f));
  EXPECT_EQ(reversed.rel, 1.0f - 0.8f);

  EXPECT_FALSE(scores.next());
}

// Coverage is built from the phrase's words, scaled by its weight, then adjusted for where the
// phrase stands: +0.15 for a subject phrase within an entity, +0.25 if it is the whole entity, and
// -0.35 if it is on both sides.
TEST_F(CandidateScoringTest, CoverageOfPhrases) {
  load({fact_module("m", {
                             fact("vitamin c", "IS_A", "nutrient", "Vitamin C is a nutrient found in citrus."),
                             fact("ginger root extract", "EASES", "nausea", "Ginger root extract eases nausea."),
                             fact("garlic", "LOWERS", "hypertension", "Garlic lowers pressure of the blood."),
                             fact("garlic", "LOWERS", "hypertension", "Garlic lowers blood pressure."),
                             fact("vitamin c", "TREATS", "vitamin c deficiency", "Vitamin C treats its deficiency."),
                             fact("migraines", std::nullopt, std::nullopt, "Migraines hurt."),
                             fact("turmeric", std::nullopt, std::nullopt, "Take 500 mg of turmeric daily."),
                         })});
  // Serves as the alternatives of "dose". The turmeric statement does not hold that word, so the
  // phrase can match it only through this set.
  const WordSet dosage = word_set(kAmountUnitWords);
  struct Case {
    std::string_view label;
    std::vector<QuestionPhrase> phrases;
    // Index into the module loaded above, so reordering the facts there changes what a case tests.
    std::size_t fact;
    float cov;
  };
  // Facts 2 and 3 differ only in their statements: "pressure of the blood" has the words apart and
  // gives 0.6, "blood pressure" has them in a run and gives 1.0. For "blood sugar" only one of two
  // words is found, so 1.0 × 0.3 / 2 × 0.6 = 0.09. A match through a variant is cut to 0.9 and
  // gets no entity bonus, while "dose" is not cut.
  const Case cases[] = {
      {"exactly the subject", {subject_phrase({"vitamin", "c"})}, 0, 1.0f + 0.15f + 0.25f},
      {"inside a longer subject", {subject_phrase({"ginger"})}, 1, 1.0f + 0.15f},
      {"words apart in the statement only", {subject_phrase({"blood", "pressure"})}, 2, 0.6f},
      {"a run in the statement only", {subject_phrase({"blood", "pressure"})}, 3, 1.0f},
      {"both sides", {subject_phrase({"vitamin", "c"})}, 4, 1.0f + 0.15f + 0.25f - 0.35f},
      {"one word found nowhere", {subject_phrase({"garlic"})}, 1, 0.0f},
      {"one of two words", {word_phrase({"blood", "sugar"}, 0.6f)}, 3, (1.0f * 0.3f) / 2.0f * 0.6f},
      {"matched only through a variant", {subject_phrase({"migraine"}, 0, {WordSet{"migraine", "migraines"}})}, 5,
       1.0f * 0.9f},
      {"aspect phrase keeps full coverage", {word_phrase({"dose"}, 0.3f, {dosage})}, 6, 1.0f * 0.3f},
      {"no bonus for a plain word", {word_phrase({"garlic"}, 0.6f)}, 3, 1.0f * 0.6f},
      {"phrases add up in order",
       {subject_phrase({"turmeric"}), word_phrase({"dose"}, 0.3f, {dosage}), word_phrase({"daily"}, 0.1f)},
       6,
       1.0f + 0.15f + 0.25f + 0.3f + 0.1f},
      {"no words: contained everywhere", {word_phrase({}, 0.5f)}, 0, 0.5f},
  };
  for (const Case& c : cases) EXPECT_EQ(score(c.fact, profile_of(c.phrases)).cov, c.cov) << c.label;
}

// No hint is set here, so the result is 0.3 when the subject phrase is on the side the intent
// expects, -0.3 when it is on the other, and 0 when no side is expected or matched.
TEST_F(CandidateScoringTest, RelationDirectionBySide) {
  load({fact_module("m", {
                             fact("ginger", "TREATS", "nausea", "Ginger treats nausea."),
                             fact("nausea", "TREATED_BY", "ginger", "Nausea is treated by ginger."),
                             fact("spinach", "CONTAINS", "iron", "Spinach contains iron."),
                             fact("ginger", "IS_A", "root", "Ginger is a root."),
                         })});
  using enum QuestionIntent;
  struct Case {
    std::string_view label;
    QuestionIntent intent;
    // Reverses the expected side for Effect: the subject is then the trouble to be treated, so
    // nausea is wanted as the object of TREATS and ginger scores -0.3.
    bool remedy;
    std::vector<std::string> subject;
    std::size_t fact;
    float rel;
  };
  // The passive TREATED_BY swaps the sides once more, so nausea fits as its subject. For Source
  // the thing asked about is what is contained: iron fits as the object of CONTAINS, and spinach
  // as its subject does not.
  const Case cases[] = {
      {"general: subject side", General, false, {"ginger"}, 3, 0.3f},
      {"definition: object side", Definition, false, {"root"}, 3, -0.3f},
      {"effect: the subject acts", Effect, false, {"ginger"}, 0, 0.3f},
      {"remedy: the subject is treated", Effect, true, {"nausea"}, 0, 0.3f},
      {"remedy: the subject acts", Effect, true, {"ginger"}, 0, -0.3f},
      {"remedy: passive relation, subject side", Effect, true, {"nausea"}, 1, 0.3f},
      {"risk: neither benefit nor harm", Risk, false, {"ginger"}, 3, 0.0f},
      {"source: what contains it", Source, false, {"iron"}, 2, 0.3f},
      {"source: what it contains", Source, false, {"spinach"}, 2, -0.3f},
      {"cause: no direction", Cause, false, {"ginger"}, 0, 0.0f},
      {"on neither side", General, false, {"treats"}, 0, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(score(c.fact, profile_of({subject_phrase(c.subject)}, c.intent, c.remedy)).rel, c.rel) << c.label;
  }
  // Two subject phrases never set the side.
  EXPECT_EQ(score(0, profile_of({subject_phrase({"ginger"}), subject_phrase({"nausea"})})).rel, 0.0f);
}

TEST_F(CandidateScoringTest, RelationDirectionByHint) {
  load({fact_module("m", {
                             fact("ginger", "IS_A", "root", "Ginger is a root."),
                             fact("migraines", "CAUSED_BY", "stress", "Migraines are caused by stress."),
                             fact("stress", "CAUSES", "migraines", "Stress causes migraines."),
                         })});
  // Written as the neighbouring float because the comparison is exact: 0.5f - 0.3f, like 1.0f -
  // 0.8f, falls one step below 0.2f.
  const float disagrees = std::nextafter(0.2f, 0.0f);
  struct Case {
    std::string_view label;
    std::string hint;
    // Token where the relation words begin. A phrase before it is expected as the subject and one
    // after it as the object, unless a passive or inverse form swaps them.
    std::uint64_t relation_start;
    std::vector<QuestionPhrase> phrases;
    std::size_t fact;
    float rel;
  };
  // "is ginger a root": ginger at token 1, the relation words at 2.
  // "what is the cause of migraines": the relation words at 3, migraines at 5.
  const Case cases[] = {
      {"before the relation: the subject", "IS_A", 2, {subject_phrase({"ginger"}, 1)}, 0, 0.8f},
      {"inverse pair flips the side", "HAS_SUBTYPE", 2, {subject_phrase({"ginger"}, 1)}, 0, disagrees},
      {"passive hint: after the relation is the subject", "CAUSED_BY", 3, {subject_phrase({"migraines"}, 5)}, 1, 0.8f},
      {"active form of a passive hint", "CAUSED_BY", 3, {subject_phrase({"migraines"}, 5)}, 2, 0.8f},
      {"one disagreement outweighs agreement", "IS_A", 2,
       {subject_phrase({"ginger"}, 1), subject_phrase({"root"}, 0)}, 0, disagrees},
      {"matched hint, phrase on no side", "IS_A", 2, {subject_phrase({"lemon"}, 1)}, 0, 0.5f},
      {"unmatched hint: the side decides", "CONTAINS", 2, {subject_phrase({"ginger"}, 1)}, 0, 0.3f},
  };
  // In the case with two phrases, ginger at 1 is the subject as expected, but root at 0 also
  // stands before the relation at 2 and is the fact's object. That one mismatch decides the
  // result.
  for (const Case& c : cases) {
    QuestionProfile profile = profile_of(c.phrases);
    profile.relation_hint = c.hint;
    profile.relation_start = c.relation_start;
    EXPECT_EQ(score(c.fact, profile).rel, c.rel) << c.label;
  }
}

// A definition or copular question asks about its first subject phrase: it should be the
// fact's subject wherever it stands, and a copular question's other phrases take no side.
TEST_F(CandidateScoringTest, RelationDirectionOfDefinitionAndCopularQuestions) {
  // Giraffe is the subject of fact 0 and the object of fact 1, so one phrase can be tested on both
  // sides. The bat fact shares only "mammal" with the whale question.
  load({fact_module("m", {
                             fact("giraffe", "IS_A", "ruminant", "A giraffe is a kind of ruminant."),
                             fact("okapi", "IS_A", "giraffe", "An okapi is a kind of giraffe."),
                             fact("whale", "IS_A", "cetacean", "A whale is a kind of cetacean."),
                             fact("bat", "IS_A", "mammal", "A bat is a kind of mammal."),
                         })});
  const float disagrees = std::nextafter(0.2f, 0.0f);
  struct Case {
    std::string_view label;
    std::string hint;
    std::uint64_t relation_start;
    QuestionIntent intent;
    // Changes how the second phrase counts. Mammal matches the object of the bat fact but takes no
    // side, so that fact stays at 0.5 and does not rise to 0.8 in a question about whales.
    bool copular;
    std::vector<QuestionPhrase> phrases;
    std::size_t fact;
    float rel;
  };
  using enum QuestionIntent;
  // "what is a giraffe": the relation words at token 1, giraffe at 3.
  // "is a whale a mammal": the relation words at 0, whale at 2, mammal at 4.
  // "what is a kind of giraffe": the relation words at 1, giraffe at 5.
  const Case cases[] = {
      {"definition: the subject", "IS_A", 1, Definition, false, {subject_phrase({"giraffe"}, 3)}, 0, 0.8f},
      {"definition: a kind of it", "IS_A", 1, Definition, false, {subject_phrase({"giraffe"}, 3)}, 1, disagrees},
      {"definition, inverse hint", "HAS_SUBTYPE", 1, Definition, false, {subject_phrase({"giraffe"}, 3)}, 0,
       disagrees},
      {"copular: the first phrase is the subject", "IS_A", 0, General, true,
       {subject_phrase({"whale"}, 2), subject_phrase({"mammal"}, 4)}, 2, 0.8f},
      {"copular: the other phrase takes no side", "IS_A", 0, General, true,
       {subject_phrase({"whale"}, 2), subject_phrase({"mammal"}, 4)}, 3, 0.5f},
      {"kinds of it: after the relation is the object", "IS_A", 1, General, false,
       {subject_phrase({"giraffe"}, 5)}, 1, 0.8f},
      {"kinds of it: not its own broader term", "IS_A", 1, General, false, {subject_phrase({"giraffe"}, 5)}, 0,
       disagrees},
  };
  // The definition and kinds-of cases both place giraffe after the relation words, yet expect
  // opposite results for facts 0 and 1. The intent makes the difference, so it has to reach
  // profile_of along with the phrases.
  for (const Case& c : cases) {
    QuestionProfile profile = profile_of(c.phrases, c.intent);
    profile.relation_hint = c.hint;
    profile.relation_start = c.relation_start;
    profile.copular = c.copular;
    EXPECT_EQ(score(c.fact, profile).rel, c.rel) << c.label;
  }
}

// Checks how well a fact's relation and statement suit the intent: 0.45 for a fit, -0.5 for a
// relation that is off the point, 0 for a neutral one, with half and double steps for weaker or
// stronger signs.
TEST_F(CandidateScoringTest, IntentFit) {
  std::vector<writer::FactDescription> facts;
  struct Case {
    QuestionIntent intent;
    bool remedy;
    // How many subject phrases the question has, since the remedy rule depends on it: the same
    // IS_A fact gets 0 with one phrase and -0.5 with two.
    std::size_t subject_phrases;
    std::optional<std::string> relation;
    std::string statement;
    float fit;
  };
  using enum QuestionIntent;
  // For Risk, a statement that says "toxic" earns the full 0.45 without a relation, while DAMAGES
  // beside a plain statement earns half, 0.225. For Amount, a number with its unit earns 0.9, but
  // a dose word without a number, or 500 people, earns 0.225.
  const Case cases[] = {
      {General, false, 1, "TREATS", "X treats y.", 0.0f},
      {Effect, true, 1, "TREATS", "X treats y.", 0.45f},
      {Effect, true, 1, "INCREASES", "X increases y.", 0.0f},  // harm too
      {Effect, true, 1, "IS_A", "X is a y.", 0.0f},
      {Effect, true, 2, "IS_A", "X is a y.", -0.5f},  // the remedy rule needs one subject phrase
      {Effect, false, 1, "CAUSES", "X causes y.", 0.45f},
      {Effect, false, 1, "INCREASES", "X increases y.", 0.45f},
      {Effect, false, 1, "CONTAINS", "X contains y.", -0.5f},
      {Effect, false, 1, "HAS_PROPERTY", "X is y.", 0.0f},
      {Cause, false, 1, "TRIGGERS", "X triggers y.", 0.45f},
      {Cause, false, 1, "IS_A", "X is a y.", -0.5f},
      {Cause, false, 1, "TREATS", "X treats y.", 0.0f},
      {Source, false, 1, "PART_OF", "X is part of y.", 0.45f},  // composition before taxonomy
      {Source, false, 1, "IS_A", "X is a y.", -0.5f},
      {Risk, false, 1, std::nullopt, "Large amounts are toxic.", 0.45f},
      {Risk, false, 1, "DAMAGES", "X hurts y.", 0.225f},
      {Risk, false, 1, "INCREASES", "X increases y.", 0.0f},
      {Risk, false, 1, "HAS_KIND", "A kind of x is y.", 0.0f},
      // A trouble told in a risky frame: what helps or harms before its kinds and fields.
      {Risk, true, 1, "HAS_KIND", "A kind of x is y.", -0.5f},
      {Risk, true, 1, "IN_TOPIC", "X is a term in y.", -0.5f},
      {Risk, true, 1, "TREATS", "X treats y.", 0.0f},
      {Risk, true, 1, "DAMAGES", "X hurts y.", 0.225f},
      {Definition, false, 1, "HAS_PROPERTY", "X is y.", 0.45f},
      {Definition, false, 1, "PART_OF", "X is part of y.", 0.45f},  // taxonomy before composition
      {Definition, false, 1, "CONTAINS", "X contains y.", -0.5f},
      {Amount, false, 1, "TREATS", "Take 500 mg daily.", 0.9f},
      {Amount, false, 1, "TREATS", "A daily dose helps.", 0.225f},
      {Amount, false, 1, "TREATS", "Give it to 500 people.", 0.225f},
      {Amount, false, 1, "TREATS", "It helps.", 0.0f},
  };
  // Makes one fact per case in table order, so case i is scored against fact i. The facts must be
  // complete before load, which takes the vector by move.
  for (const Case& c : cases) facts.push_back(fact("x", c.relation, "y", c.statement));
  load({fact_module("m", std::move(facts))});
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::vector<QuestionPhrase> phrases;
    // "absent" occurs in none of the facts, so these phrases change the count of subject phrases
    // without matching anything.
    for (std::size_t k = 0; k < cases[i].subject_phrases; ++k) phrases.push_back(subject_phrase({"absent"}));
    EXPECT_EQ(score(i, profile_of(phrases, cases[i].intent, cases[i].remedy)).intent_fit, cases[i].fit)
        << i << ": " << cases[i].statement;
  }
}

// Echo penalises an object that says the subject over again, and dang a statement whose opening
// points at something outside it, such as "It reduces" or "The said". Support grows with evidence
// and confidence.
TEST_F(CandidateScoringTest, EchoDanglingAndSupport) {
  // Confidence 0.0 removes the confidence share, leaving the evidence term to be seen alone.
  // Evidence 0 is included because ln 0 is minus infinity; it has to count as 1, which adds
  // nothing. These rows pair by index with the cases below.
  load({fact_module("m", {
                             {"vitamin c", "TREATS", "vitamin c deficiency", 1.0, 1, std::nullopt, "A."},
                             {"migraines", "IS_A", "migraine", 1.0, 1, std::nullopt, "B."},
                             {"garlic", "LOWERS", "blood pressure", 1.0, 1, std::nullopt, "C."},
                             {"the", "IS_A", "the end", 1.0, 1, std::nullopt, "D."},
                             {"garlic", std::nullopt, std::nullopt, 1.0, 1, std::nullopt, "E."},
                             {"a", "IS_A", "b", 0.0, 20, std::nullopt, "It reduces inflammation."},
                             {"a", "IS_A", "b", 0.0, 21, std::nullopt, "The said herb helps."},
                             {"a", "IS_A", "b", 1.0, 255, std::nullopt, "These compounds help."},
                             {"a", "IS_A", "b", 1.0, 0, std::nullopt, "The herb helps."},
                             {"a", "IS_A", "b", 0.0, 1, std::nullopt, "It"},
                             {"a", "IS_A", "b", 0.0, 1, std::nullopt, "the following herbs"},
                             {"a", "IS_A", "b", 0.0, 1, std::nullopt, "Its effect is mild."},
                         })});
  struct Case {
    std::string_view label;
    float echo;
    float dang;
    float sup;
  };
  // Evidence 20 and 21 straddle the cap: ln 20 × 0.15 is about 0.449, while ln 21 × 0.15 is about
  // 0.457 and is cut to 0.45.
  const float ln20 = std::log(20.0f) * 0.15f;
  const Case cases[] = {
      {"object extends the subject", 0.7f, 0.0f, 0.2f},
      {"same stem", 0.7f, 0.0f, 0.2f},
      {"different names", 0.0f, 0.0f, 0.2f},
      {"a stopword subject has no stems", 0.0f, 0.0f, 0.2f},
      {"no object", 0.0f, 0.0f, 0.2f},
      {"evidence 20 stays under the cap", 0.0f, 0.5f, ln20},
      {"evidence 21 reaches the cap", 0.0f, 0.5f, 0.45f},
      {"cap and full confidence", 0.0f, 0.5f, 0.45f + 0.2f},
      {"stored evidence 0 reads as 1", 0.0f, 0.0f, 0.2f},
      {"one token is no opening", 0.0f, 0.0f, 0.0f},
      {"the following", 0.0f, 0.5f, 0.0f},
      {"its is not listed", 0.0f, 0.0f, 0.0f},
  };
  // Guards the case itself: if this value reached the cap, evidence 20 would no longer show an
  // uncapped result.
  ASSERT_LT(ln20, 0.45f);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // A profile without phrases is enough, as these three components come from the fact alone.
    const ScoredFact s = score(i, profile_of({}));
    EXPECT_EQ(s.echo, cases[i].echo) << cases[i].label;
    EXPECT_EQ(s.dang, cases[i].dang) << cases[i].label;
    EXPECT_EQ(s.sup, cases[i].sup) << cases[i].label;
  }
}

// The search share is the hit's score over the maximum, held between 0 and 1 and then times 0.3.
// So 2 of 4 gives 0.15, 8 of 4 counts as 1, and a negative score or NaN counts as 0.
TEST_F(CandidateScoringTest, SearchScoreShare) {
  load({fact_module("m", {fact("a", "IS_A", "b", "A is b.")})});
  const QuestionProfile profile = profile_of({});
  struct Case {
    float hit;
    float max;
    float txt;
  };
  const Case cases[] = {
      {4.0f, 4.0f, 0.3f},
      {2.0f, 4.0f, 0.5f * 0.3f},
      {0.0f, 1e-6f, 0.0f},
      {-1.0f, 4.0f, 0.0f},
      {8.0f, 4.0f, 0.3f},
      {std::numeric_limits<float>::quiet_NaN(), 4.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const ScoredFact s = score(0, profile, c.hit, c.max);
    EXPECT_EQ(s.txt, c.txt) << c.hit << " / " << c.max;
    // NaN would spread through the sum and compare false against every score, so the total is
    // checked as well as the search part.
    EXPECT_FALSE(std::isnan(s.fact.score)) << c.hit;
  }
}

TEST_F(CandidateScoringTest, UnusableHitsAreConsumedSilently) {
  load({fact_module("m", {fact("a", "IS_A", "b", "A is b."), fact("c", "IS_A", "d", "C is d.")})});
  const QuestionProfile profile = profile_of({subject_phrase({"a"})});
  // Three of the five hits lead nowhere: an unknown module, an unknown fact id, and "M", since
  // module names are matched by case. The usable ones are the third and the fifth.
  const std::vector<SearchHit> hits = {
      {"other", id(0), 1.0f}, {"m", 99, 1.0f}, {"m", id(1), 1.0f}, {"M", id(0), 1.0f}, {"m", id(0), 0.5f}};
  CandidateScores scores = score_candidate_facts(hits, kb_, profile, 1.0f);
  // Fact 1 does not mention the phrase "a" and still comes out: a lack of coverage lowers the
  // score but does not drop the hit. The unusable hits before it are passed over within this one
  // call.
  EXPECT_EQ(scores.next().value().fact_id, id(1));
  EXPECT_EQ(scores.next().value().fact_id, id(0));
  EXPECT_FALSE(scores.next());
  // Asking again after the end stays empty, so a caller may repeat the call without harm.
  EXPECT_FALSE(scores.next());

  // Without the index positions no module name can be resolved, so the same hits that worked above
  // now yield nothing.
  kb_.index_positions.clear();
  EXPECT_FALSE(score_candidate_facts(hits, kb_, profile, 1.0f).next());
  EXPECT_FALSE(score_candidate_facts({}, kb_, profile, 1.0f).next());
}

TEST_F(CandidateScoringTest, IntentRelationsInModuleAndTableOrder) {
  // The relation tables, not the facts, are what is collected: neither module has a fact with
  // CAUSES, yet both list it. The lowercase "causes" checks that relation names are matched by
  // case.
  load({fact_module("a", {fact("x", "TREATS", "y", "X.")},
                    {{"CAUSES", {}}, {"TREATS", {}}, {"TRIGGERED_BY", {}}, {"causes", {}}}),
        fact_module("b", {fact("x", "IS_A", "y", "X.")}, {{"IS_A", {}}, {"CAUSES", {}}})});
  using enum QuestionIntent;
  // CAUSES appears twice because both modules list it and repeats are kept. TREATS is left out, as
  // it does not fit a question about causes.
  EXPECT_EQ(collect_intent_relations(kb_, profile_of({}, Cause)),
            (std::vector<std::string>{"CAUSES", "TRIGGERED_BY", "CAUSES"}));
  EXPECT_EQ(collect_intent_relations(kb_, profile_of({}, Definition)), (std::vector<std::string>{"IS_A"}));
  // A general question favours no relations, so the list is empty even though both tables have
  // entries.
  EXPECT_TRUE(collect_intent_relations(kb_, profile_of({}, General)).empty());
}

}  // namespace
}  // namespace tolvaran::testing
