// Related questions: the relationship, relation and closing questions in order, the limit,
// case-insensitive de-duplication, and no question about how a thing relates to itself.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "src/answer/compose/related_questions.h"
#include "tests/answer/compose/compose_fixture.h"

namespace tolvaran::testing {
namespace {

using Questions = std::vector<std::string>;

ConceptMap ginger_map(std::vector<ConceptLeaf> pepper_links) {
  return {"ginger",
          {branch("turmeric", 2, {{"TREATS", "arthritis", 1}, {"CONTAINS", "curcumin", 1}}),
           branch("pepper", 1, std::move(pepper_links))}};
}

TEST(RelatedQuestions, GingerExample) {
  const Questions head = {"What is the relationship between ginger and turmeric?",
                          "What is the relationship between ginger and pepper?", "What does turmeric treat?",
                          "What is in turmeric?"};
  Questions with_links = head;
  with_links.push_back("What does pepper cause?");
  Questions without_links = head;
  without_links.push_back("What else is known about ginger?");

  EXPECT_EQ(compose_related_questions(ginger_map({{"CAUSES", "heat", 1}, {"IS_A", "spice", 1}}), 5), with_links);
  EXPECT_EQ(compose_related_questions(ginger_map({}), 5), without_links);
  EXPECT_EQ(compose_related_questions(ginger_map({}), 2), Questions(head.begin(), head.begin() + 2));
  EXPECT_TRUE(compose_related_questions(ginger_map({}), 0).empty());
}

TEST(RelatedQuestions, ManyBranchesGiveOnlyRelationshipQuestions) {
  ConceptMap map{"zinc", {}};
  for (const char* name : {"b", "c", "d", "e", "f", "g"}) map.branches.push_back(branch(name, 1, {{"TREATS", "x", 1}}));
  const Questions questions = compose_related_questions(map, 5);
  ASSERT_EQ(questions.size(), 5u);
  EXPECT_EQ(questions.front(), "What is the relationship between zinc and b?");
  EXPECT_EQ(questions.back(), "What is the relationship between zinc and f?");
}

// A question word or joining word picked up as a topic ("while") is no party to a question,
// and the question just asked is not offered again.
TEST(RelatedQuestions, AskNothingOfJoiningWordsOrAgain) {
  const ConceptMap map{"garlic", {branch("while", 1, {{"IS_A", "time", 1}}), branch("warfarin", 1, {})}};
  EXPECT_EQ(compose_related_questions(map, 5, "Can I take garlic supplements while on warfarin?"),
            (Questions{"What is the relationship between garlic and warfarin?", "What else is known about garlic?"}));
  EXPECT_EQ(compose_related_questions(map, 5, "what is the RELATIONSHIP between garlic and warfarin"),
            (Questions{"What else is known about garlic?"}));
}

TEST(RelatedQuestions, EmptyMapGivesTheClosingQuestion) {
  EXPECT_EQ(compose_related_questions(ConceptMap{"", {}}, 3), Questions{"What else is known about ?"});
  EXPECT_EQ(compose_related_questions(ConceptMap{"Iron", {}}, 1), Questions{"What else is known about Iron?"});
}

// Each template once, with the relation name as the map may hold it; the relationship question
// of the branch comes first.
TEST(RelatedQuestions, TemplateByRelationName) {
  const struct {
    const char* relation;
    const char* question;
  } cases[] = {
      {"IS_KIND_OF", "What kind of thing is Neem?"},
      {"requires", "What does Neem require?"},
      {"Benefits", "How does Neem help?"},
      {"is_used_to_treat", "What does Neem treat?"},
      {"CAUSES_CONDITION", "What does Neem cause?"},
      {"DECREASES", "What does Neem reduce?"},
      {"INCREASES", "What does Neem increase?"},
      {"PREVENTS_CONDITION", "What does Neem help prevent?"},
      {"CONTAINED_IN", "What is in Neem?"},
      {"IS_FOUND_IN", "Where is Neem found?"},
      {"IS_SYMPTOM_OF", "What is Neem a symptom of?"},
      {"CORRELATES_WITH", "What is Neem associated with?"},
      {"HAS_EFFECT_ON", "How does Neem affect acne?"},
      {"INSUFFICIENT_FOR", "Is there evidence that Neem affects acne?"},
      {"TREATS_SYMPTOMS", "What is the relationship between Neem and acne?"},
      {"", "What is the relationship between Neem and acne?"},
      {"TREATS ->", "What is the relationship between Neem and acne?"},  // an expansion label
  };
  for (const auto& c : cases) {
    const ConceptMap map{"herbs", {branch("Neem", 1, {{c.relation, "acne", 1}})}};
    EXPECT_EQ(compose_related_questions(map, 2),
              (Questions{"What is the relationship between herbs and Neem?", c.question}))
        << c.relation;
  }
}

TEST(RelatedQuestions, RepeatsDifferingOnlyInCaseAreAskedOnce) {
  const ConceptMap map{"tea",
                       {branch("Ginger", 2, {{"TREATS", "nausea", 1}, {"HELPS_TREAT", "pain", 1}}),
                        branch("ginger", 1, {{"treats", "colds", 1}, {"IS_A", "root", 1}})}};
  EXPECT_EQ(compose_related_questions(map, 10),
            (Questions{"What is the relationship between tea and Ginger?", "What does Ginger treat?",
                       "What kind of thing is ginger?", "What else is known about tea?"}));
}

// Neighbour expansion links a neighbour to its own name: the fallback question would ask how
// arthritis relates to arthritis, so it is left out and the next question takes its place.
TEST(RelatedQuestions, NoQuestionRelatesAThingToItself) {
  const ConceptMap map{"turmeric",
                       {branch("arthritis", 3, {{"TREATS_PAIN ->", "arthritis", 2}, {"AFFECTS", "Arthritis", 1}}),
                        branch("Turmeric", 1, {{"NO_EFFECT", "TURMERIC", 1}, {"CAUSES <-", "pepper", 1}})}};
  EXPECT_EQ(compose_related_questions(map, 5),
            (Questions{"What is the relationship between turmeric and arthritis?",
                       "What is the relationship between Turmeric and pepper?",
                       "What else is known about turmeric?"}));
}

// A word and one of its senses ("garlic", "garlic (flavorer)") are one word: nothing asks how
// they relate.
TEST(RelatedQuestions, NoQuestionRelatesAWordToItsOwnSense) {
  const ConceptMap map{"garlic",
                       {branch("garlic (flavorer)", 3, {{"IS_A", "flavorer", 2}}),
                        branch("Garlic (Plant)", 2, {{"PART_OF", "garlic", 1}}),
                        branch("clove", 1, {})}};
  EXPECT_EQ(compose_related_questions(map, 5),
            (Questions{"What is the relationship between garlic and clove?",
                       "What kind of thing is garlic (flavorer)?", "What else is known about garlic?"}));
}

// Nor a word and an entity its qualifier names after it, its derived form or a word of its stem,
// either way round; other pairs, a word inside a longer name among them, are asked.
TEST(RelatedQuestions, NoQuestionRelatesAWordToItsOwnForms) {
  const struct {
    const char* centre;
    const char* topic;
    bool asked;
  } cases[] = {
      {"national capital", "Ottawa (national capital)", false},
      {"Ottawa (national capital)", "national capital", false},
      {"sad", "melancholy (SAD)", false},
      {"heavy (burdensome)", "burdensome", false},
      {"bloating", "bloat (verb)", false},
      {"Dogs", "dog", false},
      {"nausea", "nauseous", false},
      {"asleep", "sleep (rest)", false},
      {"national capital", "capital", true},
      {"garlic", "garlicky", true},
      {"iron", "cast iron", true},
      {"sad", "glad (gladsome)", true},
  };
  for (const auto& c : cases) {
    const ConceptMap map{c.centre, {branch(c.topic, 1)}};
    const std::string question = fmt::format("What is the relationship between {} and {}?", c.centre, c.topic);
    const Questions questions = compose_related_questions(map, 5);
    EXPECT_EQ(std::find(questions.begin(), questions.end(), question) != questions.end(), c.asked) << question;
  }
}

}  // namespace
}  // namespace tolvaran::testing
