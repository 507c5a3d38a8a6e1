#include "src/render/answer_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {
namespace {

CitedFact cited(std::string statement, std::string subject = {}, std::string relation = {}, std::string object = {},
                std::vector<CitedSource> sources = {{"Book", "https://book"}}) {
  CitedFact f;
  f.statement = std::move(statement);
  f.subject = std::move(subject);
  f.relation = std::move(relation);
  f.object = std::move(object);
  f.sources = std::move(sources);
  return f;
}

std::vector<std::string> titles(const AnswerLayout& layout) {
  std::vector<std::string> out;
  for (const LayoutSection& s : layout.sections) out.push_back(s.title);
  return out;
}

TEST(LayoutAnswer, PlacesAFactBySectionKind) {
  struct Case {
    std::string_view question, topic, statement, subject, relation, object, title;
  };
  const Case cases[] = {
      // Negative evidence only for yes/no questions; only the first word makes one.
      {"Is turmeric safe?", "turmeric", "Turmeric has some effect on pain", "Turmeric", "NO_EFFECT_ON", "pain",
       "What says otherwise"},
      {"What is turmeric?", "turmeric", "Turmeric has some effect on pain", "Turmeric", "NO_EFFECT_ON", "pain",
       "What it does"},
      {"What is turmeric?", "pain", "Turmeric has some effect on pain", "Turmeric", "NO_EFFECT_ON", "pain",
       "What affects it"},
      {"Does spinach hold iron?", "spinach", "Spinach never holds iron", "Spinach", "CONTAINS", "iron",
       "What says otherwise"},
      {"Can it help?", "zinc", "Zinc shows no benefit for colds", "Zinc", "TREATS", "colds", "What says otherwise"},
      {"Can it help?", "zinc", "Zinc shows no clear benefit", "Zinc", "TREATS", "colds", "What it does"},
      // Amounts only for amount questions, and only with a digit and a unit word.
      {"How much vitamin D per day?", "vitamin D", "Adults need 600 IU daily", "Adults", "REQUIRES", "vitamin D",
       "Amounts"},
      {"How much vitamin D per day?", "vitamin D", "Vitamin D supports bones", "Vitamin D", "SUPPORTS", "bones",
       "What it does"},
      {"What is the RDA of iron?", "iron", "Men need 8 mg of iron", "Men", "", "iron", "Amounts"},
      {"How many capsules?", "", "Take 2 capsules", "", "", "", "Amounts"},
      {"How many capsules?", "", "Use 500mg tablets", "", "", "", "Also noted"},
      {"What is iron?", "iron", "Men need 8 mg of iron", "Men", "", "iron", "Also noted"},
      // Relation class and the topic's side.
      {"Why?", "gout", "Gout is caused by uric acid", "Gout", "CAUSED_BY", "uric acid", "What causes it"},
      {"Why?", "gout", "Uric acid causes gout", "Uric acid", "CAUSES", "gout", "What causes it"},
      {"Why?", "gout", "Gout causes joint pain", "Gout", "CAUSES", "joint pain", "What it leads to"},
      {"Why?", "", "Gout causes joint pain", "Gout", "CAUSES", "joint pain", "What it leads to"},
      {"Why?", "spinach", "Spinach contains iron", "Spinach", "CONTAINS", "iron", "What it contains"},
      {"Why?", "spinach", "Spinach is contained in salads", "Spinach", "CONTAINED_IN", "salads",
       "Where it is found"},
      {"Why?", "iron", "Spinach contains iron", "Spinach", "CONTAINS", "iron", "Where it is found"},
      {"Why?", "salads", "Spinach is contained in salads", "Spinach", "CONTAINED_IN", "salads", "What it contains"},
      {"Why?", "iron", "Iron is part of hemoglobin", "Iron", "PART_OF", "hemoglobin", "What it is"},
      {"Why?", "hemoglobin", "Iron is part of hemoglobin", "Iron", "PART_OF", "hemoglobin", "Examples and kinds"},
      {"Why?", "iron", "Iron is magnetic", "Iron", "HAS_PROPERTY", "magnetic", "What it is"},
      {"Why?", "iron", "Iron combines with oxygen", "Iron", "COMBINES_WITH", "oxygen",
       "What it needs or works with"},
      {"Why?", "iron", "Iron is located in blood", "Iron", "LOCATED_IN", "blood", "Where it is found"},
      {"Why?", "liver", "Liver is a location of iron", "Liver", "LOCATION_OF", "iron", "What it contains"},
      {"Why?", "bile", "Bile is produced by the liver", "Bile", "PRODUCED_BY", "liver", "Where it is found"},
      {"Why?", "sugar", "Sugar increases insulin", "Sugar", "INCREASES", "insulin", "What it does"},
      {"Why?", "sugar", "Sugar damages teeth", "Sugar", "DAMAGES", "teeth", "Cautions"},
      {"Why?", "sugar", "Sugar interacts with drugs", "Sugar", "INTERACTS_WITH", "drugs", "Cautions"},
      {"Why?", "sugar", "Sugar is sweet", "Sugar", "", "sweet", "Also noted"},
      {"Why?", "sugar", "Sugar relates to cake", "Sugar", "RELATED_TO", "cake", "Also noted"},
      {"Why?", "nutrition", "Nutritional yeast contains B12", "Nutritional yeast", "CONTAINS", "B12",
       "What it contains"},
  };
  for (const Case& c : cases) {
    const std::vector<CitedFact> facts = {
        cited(std::string(c.statement), std::string(c.subject), std::string(c.relation), std::string(c.object))};
    const AnswerLayout layout = layout_answer(c.question, c.topic, facts);
    EXPECT_EQ(titles(layout), std::vector<std::string>{std::string(c.title)})
        << c.question << " / " << c.statement << " / " << c.relation;
  }
}

TEST(LayoutAnswer, SectionsKeepFirstOccurrenceWithOtherwiseAndAlsoNotedLast) {
  const std::vector<CitedFact> facts = {
      cited("Sugar relates to cake", "Sugar", "", "cake"),
      cited("Sugar does not cure colds", "Sugar", "TREATS", "colds"),
      cited("Sugar damages teeth", "Sugar", "DAMAGES", "teeth"),
      cited("Sugar increases insulin", "Sugar", "INCREASES", "insulin"),
      cited("Sugar contains glucose", "Sugar", "CONTAINS", "glucose"),
  };
  EXPECT_EQ(titles(layout_answer("Is sugar bad?", "sugar", facts)),
            (std::vector<std::string>{"Cautions", "What it does", "What it contains", "What says otherwise",
                                      "Also noted"}));
}

// A question that the answer reads as asking about risks leads with its cautions; others keep
// the order in which the sections first occur, whatever their words: the layout takes the
// answer's reading as it is.
TEST(LayoutAnswer, CautionsLeadAQuestionAboutRisks) {
  const std::vector<CitedFact> facts = {
      cited("Ginger can ease nausea.", "ginger", "TREATS_CONDITION", "nausea"),
      cited("Ginger is a herb.", "ginger", "IS_A", "herb"),
      cited("Ginger may add to the effect of warfarin.", "ginger", "INTERACTS_WITH", "warfarin"),
  };
  for (const char* question :
       {"Is it safe to take ginger with blood thinners?", "What are the side effects of ginger?"})
    EXPECT_EQ(titles(layout_answer(question, "ginger", facts, {}, true)),
              (std::vector<std::string>{"Cautions", "What it does", "What it is"}))
        << question;
  EXPECT_EQ(titles(layout_answer("Does ginger help with nausea?", "ginger", facts)),
            (std::vector<std::string>{"What it does", "What it is", "Cautions"}));
  EXPECT_EQ(titles(layout_answer("Is it safe to take ginger with blood thinners?", "ginger", facts)),
            (std::vector<std::string>{"What it does", "What it is", "Cautions"}));
}

TEST(LayoutAnswer, SummarySentenceCountsStatementsSourcesAndNegatives) {
  const CitedSource a{"A", "https://a"}, b{"B", "https://b"}, c{"C", ""};
  struct Case {
    std::string_view label;
    std::vector<CitedFact> facts;
    std::string summary;
  };
  const Case cases[] = {
      {"one fact", {cited("Tea calms", "Tea", "", "", {a})},
       "1 statement from 1 source addresses this question. None of them says otherwise."},
      {"one shared source", {cited("Tea calms", "", "", "", {a}), cited("Tea warms", "", "", "", {a})},
       "2 statements from 1 source address this question. None of them says otherwise."},
      {"one negative",
       {cited("Tea calms", "", "", "", {a}), cited("Tea does not cure flu", "", "", "", {b}),
        cited("Tea warms", "", "", "", {a, b})},
       "3 statements from 2 sources address this question. 1 of them says otherwise or reports no effect."},
      {"two negatives, one by relation",
       {cited("Tea calms", "", "NO_EFFECT_ON", "", {a}), cited("Tea fails to cure flu", "", "", "", {b}),
        cited("Tea warms", "", "", "", {c})},
       "3 statements from 3 sources address this question. 2 of them say otherwise or report no effect."},
      {"blank statements still count",
       {cited("  ", "", "", "", {a}), cited("", "", "", "", {b})},
       "2 statements from 2 sources address this question. None of them says otherwise."},
      {"no sources", {cited("Tea calms", "", "", "", {})},
       "1 statement from 0 sources addresses this question. None of them says otherwise."},
  };
  for (const Case& c : cases) {
    const AnswerLayout layout = layout_answer("Does tea help?", "tea", c.facts);
    ASSERT_TRUE(layout.summary.has_value()) << c.label;
    EXPECT_EQ(*layout.summary, c.summary) << c.label;
  }
  EXPECT_FALSE(layout_answer("Does tea help?", "tea", {}).summary.has_value());
  EXPECT_FALSE(layout_answer("What does tea do?", "tea", std::vector<CitedFact>{cited("Tea calms")}).summary.has_value());
  EXPECT_FALSE(layout_answer("", "tea", std::vector<CitedFact>{cited("Tea calms")}).summary.has_value());
}

// Facts about each of a yes/no question's two subjects but none about both do not address
// whether they go together; a longer name that holds a subject ("cotton rose") is something
// else unless a module files the subject's words under it ("common cold" for "cold"), and a
// derived form ("asleep") is the subject's word.
TEST(LayoutAnswer, SaysWhenNoStatementJoinsTheTwoSubjects) {
  const std::string nothing = "The modules hold no statement about valerian and alcohol together.";
  const std::string counted = "2 statements from 1 source address this question. None of them says otherwise.";
  // Asked whether it is safe: the cautions are counted.
  const std::string cautions = "2 statements from 1 source address this question. 1 of them is a caution.";
  const std::string no_caution =
      "2 statements from 1 source address this question. None of them is a caution. The modules hold no caution "
      "about this, which does not mean that it is safe.";
  struct Case {
    std::string_view question;
    std::vector<QuestionSubject> subjects;
    std::vector<CitedFact> facts;
    std::string summary;
  };
  const std::vector<CitedFact> apart = {cited("A kind of flower is a valerian.", "flower", "HAS_KIND", "valerian"),
                                        cited("An alcohol is a kind of beverage.", "alcohol", "IS_A", "beverage")};
  const Case cases[] = {
      {"Is valerian safe to take with alcohol?", {{"valerian", {}}, {"alcohol", {}}}, apart, nothing},
      {"Is valerian safe to take with alcohol?", {{"valerian", {}}}, apart, no_caution},
      {"Is valerian safe to take with alcohol?", {}, apart, no_caution},
      {"Is valerian safe to take with alcohol?",
       {{"valerian", {}}, {"alcohol", {}}},
       {apart[0], cited("Valerian adds to the sedation of alcohol.", "valerian", "INTERACTS_WITH", "sedative")},
       cautions},
      {"Are roses flowers?",
       {{"rose", {"rose"}}, {"flower", {"flower"}}},
       {cited("A rose is a kind of shrub.", "rose", "IS_A", "shrub"),
        cited("A cotton rose is a kind of flower.", "cotton rose (flower)", "IS_A", "flower")},
       "The modules hold no statement about rose and flower together."},
      {"Is vitamin C good for colds?",
       {{"vitamin c", {"vitamin C"}}, {"cold", {"cold", "common cold"}}},
       {cited("Regular vitamin C may shorten a common cold.", "vitamin C", "DECREASES", "common cold"),
        cited("A cold is a kind of respiratory disease.", "cold", "IS_A", "respiratory disease")},
       counted},
      {"Can magnesium help me sleep?",
       {{"magnesium", {}}, {"sleep", {}}},
       {cited("Magnesium may help older adults fall asleep sooner.", "magnesium", "ALLEVIATES", "insomnia"),
        cited("A kind of sleep is a nap.", "sleep", "HAS_KIND", "nap")},
       counted},
  };
  for (const Case& c : cases) {
    const bool about_risks = c.question.starts_with("Is valerian safe");
    const AnswerLayout layout = layout_answer(c.question, "", c.facts, c.subjects, about_risks);
    ASSERT_TRUE(layout.summary.has_value()) << c.question;
    EXPECT_EQ(*layout.summary, c.summary) << c.question;
  }
}

// Over a question about risks, "none says otherwise" would read as an all-clear: the sentence
// counts the cautions, and says that none does not mean safe. Other yes/no questions keep theirs.
TEST(LayoutAnswer, TheSentenceOfAQuestionAboutRisksCountsItsCautions) {
  const std::vector<CitedFact> benefits = {
      cited("Garlic may lower the number of colds.", "garlic", "DECREASES", "cold"),
      cited("Garlic is a herb.", "garlic", "IS_A", "herb")};
  std::vector<CitedFact> cautioned = benefits;
  cautioned.push_back(cited("Garlic can increase the effect of warfarin.", "garlic", "INTERACTS_WITH", "warfarin"));
  const std::string none =
      "2 statements from 1 source address this question. None of them is a caution. The modules hold no caution "
      "about this, which does not mean that it is safe.";
  const struct {
    std::string_view question;
    bool about_risks;
    std::vector<CitedFact> facts;
    std::string summary;
  } cases[] = {
      {"Is garlic safe with warfarin?", true, cautioned,
       "3 statements from 1 source address this question. 1 of them is a caution."},
      {"Is garlic safe?", true, benefits, none},
      {"can I take garlic with warfarin", true, benefits, none},
      {"Is garlic safe?", false, benefits,
       "2 statements from 1 source address this question. None of them says otherwise."},
      {"Is it ok to eat garlic?", true, benefits, none},
      {"Does garlic help with colds?", false, cautioned,
       "3 statements from 1 source address this question. None of them says otherwise."},
  };
  for (const auto& c : cases) {
    const AnswerLayout layout = layout_answer(c.question, "garlic", c.facts, {}, c.about_risks);
    ASSERT_TRUE(layout.summary.has_value()) << c.question;
    EXPECT_EQ(*layout.summary, c.summary) << c.question;
  }
  std::vector<CitedFact> two = cautioned;
  two.push_back(cited("Turmeric may raise the risk of bleeding.", "turmeric", "INTERACTS_WITH", "warfarin"));
  EXPECT_EQ(*layout_answer("Does garlic interact with warfarin?", "garlic", two, {}, true).summary,
            "4 statements from 1 source address this question. 2 of them are cautions.");
  // The answer's own reading puts the cautions first even where the words do not ask.
  EXPECT_EQ(titles(layout_answer("Do garlic and warfarin go?", "garlic", cautioned, {}, true)).front(), "Cautions");
}

// A kind of a longer name that ends in the other subject is a kind of it ("root vegetable"), and
// a summary sentence that holds both subjects joins them; a longer name that holds the first
// subject is still something else.
TEST(LayoutAnswer, AKindOfTheOtherSubjectOrASummarySentenceJoinsThem) {
  const std::string counted = "1 statement from 1 source addresses this question. None of them says otherwise.";
  const std::vector<QuestionSubject> potato = {{"potato", {}}, {"vegetable", {}}};
  const std::vector<CitedFact> root = {cited("A potato is a kind of root vegetable.", "potato", "IS_A", "root vegetable")};
  EXPECT_EQ(*layout_answer("is a potato a vegetable", "", root, potato).summary, counted);
  const std::vector<CitedFact> part = {cited("A potato is part of a vegetable stew.", "potato", "PART_OF", "vegetable stew")};
  EXPECT_EQ(*layout_answer("is a potato a vegetable", "", part, potato).summary,
            "The modules hold no statement about potato and vegetable together.");

  const std::vector<QuestionSubject> tomato = {{"tomato", {}}, {"fruit", {}}};
  const std::vector<CitedFact> kind = {cited("A tomato is a kind of solanaceous vegetable.", "tomato", "IS_A",
                                             "solanaceous vegetable")};
  const std::vector<SummarySection> definition = {
      {"What tomato is", {{"Tomato: mildly acid red or yellow pulpy fruit eaten as a vegetable.", {}}}}};
  EXPECT_EQ(*layout_answer("is a tomato a fruit", "", kind, tomato, false, definition).summary, counted);
  EXPECT_EQ(*layout_answer("is a tomato a fruit", "", kind, tomato).summary,
            "The modules hold no statement about tomato and fruit together.");
}

TEST(LayoutAnswer, CountsDistinctSourcePairsIncludingBlankFacts) {
  const std::vector<CitedFact> facts = {
      cited("Tea calms", "", "", "", {{"A", "u"}, {"A", "v"}, {"", ""}}),
      cited(" ", "", "", "", {{"a", "u"}, {"", ""}, {"Au", ""}}),
      cited("Tea warms", "", "", "", {{"A", "u"}}),
  };
  const AnswerLayout layout = layout_answer("What does tea do?", "tea", facts);
  EXPECT_EQ(layout.documents, 5u);
  ASSERT_EQ(layout.sections.size(), 1u);
  EXPECT_EQ(layout.sections[0].lines.size(), 2u);
  EXPECT_EQ(layout.sections[0].lines[1].facts, std::vector<std::size_t>{2});

  const AnswerLayout empty = layout_answer("What?", "", {});
  EXPECT_TRUE(empty.sections.empty());
  EXPECT_EQ(empty.documents, 0u);
}

TEST(IsNegativeEvidence, RelationPrefixesWordsAndNoPhrases) {
  struct Case {
    std::string_view relation, statement;
    bool negative;
  };
  const Case cases[] = {
      {"NO_EFFECT", "x", true},        {"FAILS_TO_TREAT", "x", true},   {"NOT_", "x", true},
      {"LACKS_EVIDENCE_FOR", "x", true}, {"INSUFFICIENT", "x", true},   {"NOT", "x", false},
      {"no_effect", "x", false},       {"", "It cannot help", true},   {"", "Claims are UNPROVEN", true},
      {"", "Trials failed", true},     {"", "No proof exists", true},  {"", "There is no firm link", true},
      {"", "No clear evidence", false}, {"", "Nothing is known", false}, {"", "It isn't known", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_negative_evidence(cited(std::string(c.statement), "", std::string(c.relation))), c.negative)
        << c.relation << " / " << c.statement;
  }
}

TEST(MentionsAllWords, EveryWordExactlyOrAsVariant) {
  struct Case {
    std::string_view text;
    std::vector<std::string> words;
    bool mentioned;
  };
  const Case cases[] = {
      {"Vitamin D3 and vitamin D", {"vitamin", "d"}, true},
      {"Vitamin D3", {"vitamin", "d"}, false},
      {"Nutritional value", {"nutrition"}, true},
      {"Anything", {}, false},
      {"...", {"x"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(mentions_all_words(c.text, c.words), c.mentioned) << c.text;
}

TEST(CleanLineText, TrimsCapitalisesAndEndsTheSentence) {
  struct Case {
    std::string_view text, cleaned;
  };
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
