/*
 * Checks how cited facts are turned into a titled, ordered answer with an optional summary
 * sentence. A fact's relation, the side on which the topic stands and the reading of the question
 * decide its section; the reading also decides which sections lead and what the summary says. The
 * tests build facts and readings with small helpers, pass them to layout_answer and compare
 * titles, summaries and source counts. Whether a fact says otherwise is settled when the fact is
 * built, before the layout sees it, so the helper has to fill that flag in just as the relation
 * dictates.
 */
#include "src/render/answer_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "src/answer/facts/relation_families.h"

namespace tolvaran {
namespace {

// The default source is the same for each fact, so facts built without sources count together as
// one source. Tests that count sources pass their own.
CitedFact cited(std::string statement, std::string subject = {}, std::string relation = {}, std::string object = {},
                std::vector<CitedSource> sources = {{"Book", "https://book"}}) {
  CitedFact f;
  f.statement = std::move(statement);
  f.subject = std::move(subject);
  f.relation = std::move(relation);
  f.object = std::move(object);
  f.sources = std::move(sources);
  // This must follow the assignment of f.relation and read the field, since the parameter has
  // already been moved from.
  f.says_otherwise = is_contrary_evidence_relation(f.relation);  // as the answer judges it
  return f;
}

// The readings that the answer gives the layout.
AnswerReading yes_no(VerdictKind kind = VerdictKind::kEvidence) {
  AnswerReading reading;
  reading.yes_no = true;
  reading.verdict.kind = kind;
  return reading;
}
// A yes/no question about risks carries the cautions verdict, any other question about risks
// carries none. The helper yes_no sets its flag to true, so the flag is overwritten afterwards.
AnswerReading about_risks(bool yes_no_question = true) {
  AnswerReading reading = yes_no(yes_no_question ? VerdictKind::kCautions : VerdictKind::kNone);
  reading.yes_no = yes_no_question;
  reading.risks.about_risks = true;
  return reading;
}
AnswerReading amount() {
  AnswerReading reading;
  reading.asks_amount = true;
  return reading;
}

// Keeps the order of the sections, so comparing the result checks placement and sequence together.
std::vector<std::string> titles(const AnswerLayout& layout) {
  std::vector<std::string> out;
  for (const LayoutSection& s : layout.sections) out.push_back(s.title);
  return out;
}

TEST(LayoutAnswer, PlacesAFactBySectionKind) {
  struct Case {
    AnswerReading reading;
    std::string_view topic, statement, subject, relation, object, title;
  };
  // The topic's side matters for relations with a direction: "Spinach contains iron" is "What it
  // contains" for the topic spinach but "Where it is found" for iron. An empty topic, or one that
  // equals neither party such as "nutrition" beside "Nutritional yeast", is read like the
  // subject's side. For amounts, "2 capsules" has a digit and a unit word, while "500mg" is a
  // single word and so does not qualify.
  const Case cases[] = {
      // Negative evidence only for yes/no questions.
      {yes_no(), "turmeric", "Turmeric has some effect on pain", "Turmeric", "NO_EFFECT_ON", "pain",
       "What says otherwise"},
      {{}, "turmeric", "Turmeric has some effect on pain", "Turmeric", "NO_EFFECT_ON", "pain",
       "What it does"},
      {{}, "pain", "Turmeric has some effect on pain", "Turmeric", "NO_EFFECT_ON", "pain",
       "What affects it"},
      // Judged by the relation, never by the statement's words.
      {yes_no(), "spinach", "Spinach never holds iron", "Spinach", "CONTAINS", "iron", "What it contains"},
      {yes_no(), "zinc", "Zinc shows no benefit for colds", "Zinc", "FAILS_TO_TREAT", "colds",
       "What says otherwise"},
      {yes_no(), "zinc", "Zinc shows no clear benefit", "Zinc", "TREATS", "colds", "What it does"},
      // Amounts only for amount questions, and only with a digit and a unit word.
      {amount(), "vitamin D", "Adults need 600 IU daily", "Adults", "REQUIRES", "vitamin D",
       "Amounts"},
      {amount(), "vitamin D", "Vitamin D supports bones", "Vitamin D", "SUPPORTS", "bones",
       "What it does"},
      {amount(), "iron", "Men need 8 mg of iron", "Men", "", "iron", "Amounts"},
      {amount(), "", "Take 2 capsules", "", "", "", "Amounts"},
      {amount(), "", "Use 500mg tablets", "", "", "", "Also noted"},
      {{}, "iron", "Men need 8 mg of iron", "Men", "", "iron", "Also noted"},
      // Relation class and the topic's side.
      {{}, "gout", "Gout is caused by uric acid", "Gout", "CAUSED_BY", "uric acid", "What causes it"},
      {{}, "gout", "Uric acid causes gout", "Uric acid", "CAUSES", "gout", "What causes it"},
      {{}, "gout", "Gout causes joint pain", "Gout", "CAUSES", "joint pain", "What it leads to"},
      {{}, "", "Gout causes joint pain", "Gout", "CAUSES", "joint pain", "What it leads to"},
      {{}, "spinach", "Spinach contains iron", "Spinach", "CONTAINS", "iron", "What it contains"},
      {{}, "spinach", "Spinach is contained in salads", "Spinach", "CONTAINED_IN", "salads",
       "Where it is found"},
      {{}, "iron", "Spinach contains iron", "Spinach", "CONTAINS", "iron", "Where it is found"},
      {{}, "salads", "Spinach is contained in salads", "Spinach", "CONTAINED_IN", "salads", "What it contains"},
      {{}, "iron", "Iron is part of hemoglobin", "Iron", "PART_OF", "hemoglobin", "What it is"},
      {{}, "hemoglobin", "Iron is part of hemoglobin", "Iron", "PART_OF", "hemoglobin", "Examples and kinds"},
      // A kind or an instance is an example of its broader term whichever side names it.
      {{}, "tea", "Oolong is a kind of tea", "Oolong", "IS_A", "tea", "Examples and kinds"},
      {{}, "tea", "A kind of tea is oolong", "tea", "HAS_KIND", "oolong", "Examples and kinds"},
      {{}, "oolong", "A kind of tea is oolong", "tea", "HAS_KIND", "oolong", "What it is"},
      {{}, "writer", "An instance of a writer is Symonds", "writer", "HAS_INSTANCE", "Symonds",
       "Examples and kinds"},
      {{}, "iron", "Iron is magnetic", "Iron", "HAS_PROPERTY", "magnetic", "What it is"},
      {{}, "iron", "Iron combines with oxygen", "Iron", "COMBINES_WITH", "oxygen",
       "What it needs or works with"},
      {{}, "iron", "Iron is located in blood", "Iron", "LOCATED_IN", "blood", "Where it is found"},
      {{}, "liver", "Liver is a location of iron", "Liver", "LOCATION_OF", "iron", "What it contains"},
      {{}, "bile", "Bile is produced by the liver", "Bile", "PRODUCED_BY", "liver", "Where it is found"},
      {{}, "sugar", "Sugar increases insulin", "Sugar", "INCREASES", "insulin", "What it does"},
      {{}, "sugar", "Sugar damages teeth", "Sugar", "DAMAGES", "teeth", "Cautions"},
      {{}, "sugar", "Sugar interacts with drugs", "Sugar", "INTERACTS_WITH", "drugs", "Cautions"},
      {{}, "sugar", "Sugar is sweet", "Sugar", "", "sweet", "Also noted"},
      {{}, "sugar", "Sugar relates to cake", "Sugar", "RELATED_TO", "cake", "Also noted"},
      {{}, "nutrition", "Nutritional yeast contains B12", "Nutritional yeast", "CONTAINS", "B12",
       "What it contains"},
  };
  // One fact per layout, so the expected list has exactly one title, and a fact placed in two
  // sections would fail as well.
  for (const Case& c : cases) {
    const std::vector<CitedFact> facts = {
        cited(std::string(c.statement), std::string(c.subject), std::string(c.relation), std::string(c.object))};
    const AnswerLayout layout = layout_answer(c.topic, facts, c.reading);
    EXPECT_EQ(titles(layout), std::vector<std::string>{std::string(c.title)})
        << c.statement << " / " << c.relation;
  }
}

TEST(LayoutAnswer, SectionsKeepFirstOccurrenceWithOtherwiseAndAlsoNotedLast) {
  // The fact for "Also noted" comes first in the input and the contrary one second, yet both end
  // up last. The other three sections keep the order of their facts: Cautions, What it does, What
  // it contains.
  const std::vector<CitedFact> facts = {
      cited("Sugar relates to cake", "Sugar", "", "cake"),
      cited("Sugar does not cure colds", "Sugar", "NO_EFFECT_ON", "colds"),
      cited("Sugar damages teeth", "Sugar", "DAMAGES", "teeth"),
      cited("Sugar increases insulin", "Sugar", "INCREASES", "insulin"),
      cited("Sugar contains glucose", "Sugar", "CONTAINS", "glucose"),
  };
  EXPECT_EQ(titles(layout_answer("sugar", facts, yes_no())),
            (std::vector<std::string>{"Cautions", "What it does", "What it contains", "What says otherwise",
                                      "Also noted"}));
}

// A question that the answer reads as asking about risks leads with its cautions; others keep
// the order in which the sections first occur: the layout takes the answer's reading as it is.
TEST(LayoutAnswer, CautionsLeadAQuestionAboutRisks) {
  // The caution is the last fact, so it can reach the top only by being moved there and not
  // through its place in the input.
  const std::vector<CitedFact> facts = {
      cited("Ginger can ease nausea.", "ginger", "TREATS_CONDITION", "nausea"),
      cited("Ginger is a herb.", "ginger", "IS_A", "herb"),
      cited("Ginger may add to the effect of warfarin.", "ginger", "INTERACTS_WITH", "warfarin"),
  };
  // Both forms of the question are tried because their verdicts differ, kCautions and kNone: the
  // lead has to come from about_risks and not from the verdict.
  for (const bool yes_no_question : {true, false})
    EXPECT_EQ(titles(layout_answer("ginger", facts, about_risks(yes_no_question))),
              (std::vector<std::string>{"Cautions", "What it does", "What it is"}));
  EXPECT_EQ(titles(layout_answer("ginger", facts, yes_no())),
            (std::vector<std::string>{"What it does", "What it is", "Cautions"}));
}

TEST(LayoutAnswer, SummarySentenceCountsStatementsSourcesAndNegatives) {
  // Source c has a title but no address and still counts as a source, as the case with three
  // sources shows.
  const CitedSource a{"A", "https://a"}, b{"B", "https://b"}, c{"C", ""};
  struct Case {
    std::string_view label;
    std::vector<CitedFact> facts;
    std::string summary;
  };
  // Sources are counted once across facts: with a, then b, then a and b together, three statements
  // come from 2 sources. The verb follows the number of statements ("1 statement addresses", "2
  // statements address"), and in the second sentence the number of contrary ones ("1 of them
  // says", "2 of them say").
  const Case cases[] = {
      {"one fact", {cited("Tea calms", "Tea", "", "", {a})},
       "1 statement from 1 source addresses this question. None of them says otherwise."},
      {"one shared source", {cited("Tea calms", "", "", "", {a}), cited("Tea warms", "", "", "", {a})},
       "2 statements from 1 source address this question. None of them says otherwise."},
      {"one negative",
       {cited("Tea calms", "", "", "", {a}), cited("Tea does not cure flu", "", "NO_EFFECT_ON", "", {b}),
        cited("Tea warms", "", "", "", {a, b})},
       "3 statements from 2 sources address this question. 1 of them says otherwise or reports no effect."},
      {"two negatives",
       {cited("Tea calms", "", "NO_EFFECT_ON", "", {a}), cited("Tea fails to cure flu", "", "FAILS_TO_TREAT", "", {b}),
        cited("Tea warms", "", "", "", {c})},
       "3 statements from 3 sources address this question. 2 of them say otherwise or report no effect."},
      {"blank statements still count",
       {cited("  ", "", "", "", {a}), cited("", "", "", "", {b})},
       "2 statements from 2 sources address this question. None of them says otherwise."},
      {"no sources", {cited("Tea calms", "", "", "", {})},
       "1 statement from 0 sources addresses this question. None of them says otherwise."},
  };
  for (const Case& c : cases) {
    const AnswerLayout layout = layout_answer("tea", c.facts, yes_no());
    // A fatal assertion, because the next line dereferences the optional.
    ASSERT_TRUE(layout.summary.has_value()) << c.label;
    EXPECT_EQ(*layout.summary, c.summary) << c.label;
  }
  // Without facts there is nothing to count, so even a yes/no question with an evidence verdict
  // gets no sentence.
  EXPECT_FALSE(layout_answer("tea", {}, yes_no()).summary.has_value());
  // The reading is left at its default here, which is not a yes/no question, so the summary stays
  // empty although there is a fact.
  EXPECT_FALSE(layout_answer("tea", std::vector<CitedFact>{cited("Tea calms")}).summary.has_value());
  // Alternatives offered: the answer gives no verdict for a yes/no question.
  EXPECT_FALSE(layout_answer("tea", std::vector<CitedFact>{cited("Tea calms")}, yes_no(VerdictKind::kNone))
                   .summary.has_value());
}

// The sentence says what the answer's verdict says: that no statement relates the two subjects
// or makes them one, or it counts the statements and those that say otherwise; over a question
// about risks it counts the cautions about what was asked, and says that none does not mean
// safe.
TEST(LayoutAnswer, TheSentenceStatesTheAnswersVerdict) {
  // Neither relation is a caution or contrary evidence, so this list serves as the base to which
  // the other lists add cautions.
  const std::vector<CitedFact> benefits = {
      cited("Garlic may lower the number of colds.", "garlic", "DECREASES", "cold"),
      cited("Garlic is a herb.", "garlic", "IS_A", "herb")};
  std::vector<CitedFact> cautioned = benefits;
  cautioned.push_back(cited("Garlic can increase the effect of warfarin.", "garlic", "INTERACTS_WITH", "warfarin"));
  cautioned.back().asked_caution = true;
  // A caution about something else than was asked is no caution about the question.
  std::vector<CitedFact> other_caution = benefits;
  // Unlike the caution in the list above, this one does not get asked_caution set. The summary
  // still counts it, so its case expects "1 of them is a caution".
  other_caution.push_back(cited("Turmeric may raise the risk of bleeding.", "turmeric", "INTERACTS_WITH", "warfarin"));
  std::vector<CitedFact> two = cautioned;
  // Four facts in total: the two benefits, the warfarin caution about garlic and the one about
  // turmeric, both now marked as asked. All use the default source, hence "4 statements from 1
  // source".
  two.push_back(other_caution.back());
  two.back().asked_caution = true;
  const std::string none =
      "2 statements from 1 source address this question. None of them is a caution. The modules hold no caution "
      "about this, which does not mean that it is safe.";
  // The two names in a verdict are ordered: with kOneHoldsOther the first contains the second, so
  // turmeric and curcumin give "turmeric contains curcumin". The verdicts that name two subjects
  // ignore the number of facts, while the counting ones leave the names empty. The last case has a
  // caution among its facts but an evidence verdict, so contrary statements are counted instead,
  // and there are none.
  const struct {
    std::string_view label;
    YesNoVerdict verdict;
    std::vector<CitedFact> facts;
    std::string summary;
  } cases[] = {
      {"nothing together", {VerdictKind::kNothingTogether, "valerian", "alcohol"}, benefits,
       "The modules hold no statement about valerian and alcohol together."},
      {"not one", {VerdictKind::kNotOne, "curcumin", "turmeric"}, benefits,
       "The modules hold no statement that curcumin and turmeric are the same."},
      {"one holds the other", {VerdictKind::kOneHoldsOther, "turmeric", "curcumin"}, benefits,
       "They are not the same: turmeric contains curcumin."},
      {"one asked caution", {VerdictKind::kCautions, {}, {}}, cautioned,
       "3 statements from 1 source address this question. 1 of them is a caution."},
      {"no caution", {VerdictKind::kCautions, {}, {}}, benefits, none},
      // The count agrees with the cautions listed below it, asked about or not.
      {"a caution not asked about", {VerdictKind::kCautions, {}, {}}, other_caution,
       "3 statements from 1 source address this question. 1 of them is a caution."},
      {"two asked cautions", {VerdictKind::kCautions, {}, {}}, two,
       "4 statements from 1 source address this question. 2 of them are cautions."},
      {"evidence", {VerdictKind::kEvidence, {}, {}}, cautioned,
       "3 statements from 1 source address this question. None of them says otherwise."},
  };
  for (const auto& c : cases) {
    AnswerReading reading = yes_no();
    // The case's whole verdict replaces the one set by yes_no, while the yes/no flag stays on.
    reading.verdict = c.verdict;
    const AnswerLayout layout = layout_answer("garlic", c.facts, reading);
    ASSERT_TRUE(layout.summary.has_value()) << c.label;
    EXPECT_EQ(*layout.summary, c.summary) << c.label;
  }
}

// A question that asks how much is told when no statement gives an amount, before the verdict
// of a yes/no question.
TEST(LayoutAnswer, SaysWhenNoAmountIsHeld) {
  const std::vector<CitedFact> facts = {cited("Zinc lozenges may shorten a cold.", "zinc", "DECREASES", "cold")};
  const std::string none = "None of these statements gives an amount: the modules hold none for this.";
  // Two flags are needed: asks_amount says what the question wants, no_amount_held says that
  // nothing was found. With the first alone, as two checks further down, the layout stays silent.
  AnswerReading asked = amount();
  asked.no_amount_held = true;
  EXPECT_EQ(layout_answer("zinc", facts, asked).summary, none);
  // With no facts there are no "these statements" to speak of, so the sentence is left out even
  // though the flag is set.
  EXPECT_FALSE(layout_answer("zinc", {}, asked).summary.has_value());
  EXPECT_FALSE(layout_answer("zinc", facts, amount()).summary.has_value());
  // The same reading now also becomes a yes/no question about risks, so both sentences are due:
  // first the missing amount, then a space, then the count of cautions.
  asked.yes_no = true;
  asked.risks.about_risks = true;
  asked.verdict.kind = VerdictKind::kCautions;
  EXPECT_EQ(layout_answer("zinc", facts, asked).summary,
            none + " 1 statement from 1 source addresses this question. None of them is a caution. The modules hold "
                   "no caution about this, which does not mean that it is safe.");
}

TEST(LayoutAnswer, CountsDistinctSourcePairsIncludingBlankFacts) {
  // Five distinct pairs: (A, u), (A, v), the empty pair, (a, u) and (Au, empty). Titles differ by
  // case, and title and address must be compared as separate parts, since "A" with "u" and "Au"
  // with nothing would be equal if simply joined.
  const std::vector<CitedFact> facts = {
      cited("Tea calms", "", "", "", {{"A", "u"}, {"A", "v"}, {"", ""}}),
      cited(" ", "", "", "", {{"a", "u"}, {"", ""}, {"Au", ""}}),
      cited("Tea warms", "", "", "", {{"A", "u"}}),
  };
  const AnswerLayout layout = layout_answer("tea", facts);
  EXPECT_EQ(layout.documents, 5u);
  ASSERT_EQ(layout.sections.size(), 1u);
  // The blank second fact adds its sources to the count but gets no line, so three facts make two
  // lines.
  EXPECT_EQ(layout.sections[0].lines.size(), 2u);
  // A line refers to its facts by their index in the input, not by its own position: the second
  // line points to fact 2 because the blank fact 1 was skipped.
  EXPECT_EQ(layout.sections[0].lines[1].facts, std::vector<std::size_t>{2});

  const AnswerLayout empty = layout_answer("", {});
  EXPECT_TRUE(empty.sections.empty());
  EXPECT_EQ(empty.documents, 0u);
}

// Whether a fact says otherwise is the answer's judgement, by the fact's relation: a statement's
// words ("the body cannot store it") never make it one.
TEST(IsNegativeEvidence, FollowsTheAnswersJudgementByRelationOnly) {
  struct Case {
    std::string_view relation, statement;
    bool negative;
  };
  // Matching is exact about case and underscore: "NOT_" counts but "NOT" does not, and "no_effect"
  // in lower case does not either. The last rows put negative words into the statement, which must
  // have no influence.
  const Case cases[] = {
      {"NO_EFFECT", "x", true},          {"FAILS_TO_TREAT", "x", true},
      {"NOT_", "x", true},               {"LACKS_EVIDENCE_FOR", "x", true},
      {"INSUFFICIENT", "x", true},       {"NOT", "x", false},
      {"no_effect", "x", false},         {"IS_A", "Vitamin C is a vitamin that the body cannot store", false},
      {"", "Claims are UNPROVEN", false}, {"TREATS", "No proof exists", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_negative_evidence(cited(std::string(c.statement), "", std::string(c.relation))), c.negative)
        << c.relation << " / " << c.statement;
  }
}

TEST(CleanLineText, TrimsCapitalisesAndEndsTheSentence) {
  struct Case {
    std::string_view text, cleaned;
  };
  // A full stop is added unless the text already ends in a mark such as "?" or ":". Capitalising
  // works on characters and not bytes: "é" becomes "É", and "ß" grows into the two letters "SS".
  // Text that is blank after trimming stays empty and gets no full stop.
  const Case cases[] = {
      {"  iron is a mineral \n", "Iron is a mineral."},
      {"Does it help?", "Does it help?"},
      {"note:", "Note:"},
      {"ßtraße", "SStraße."},
      {"élan", "Élan."},
      {"", ""},
      {" \t ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_line_text(c.text), c.cleaned) << c.text;
}

}  // namespace
}  // namespace tolvaran
