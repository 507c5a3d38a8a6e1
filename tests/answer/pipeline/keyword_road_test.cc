// Questions answered through the search indexes that writer-built modules carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <tuple>

#include "src/answer/answer_question.h"
#include "src/answer/question/profile_question.h"
#include "src/answer/retrieval/fact_retrieval.h"
#include "tests/answer/support/knowledge_base_fixture.h"
#include "tests/tools/qem_writer/small_module.h"

namespace tolvaran::testing {
namespace {

// small_module() with its statements changed per module, so that each module has facts of its own.
writer::ModuleDescription indexed_module(const std::string& slug, const std::vector<std::string>& statements) {
  writer::ModuleDescription description = small_module();
  description.metadata = R"({"module_slug":")" + slug + R"("})";
  for (std::size_t i = 0; i < statements.size() && i < description.facts.size(); ++i) {
    description.facts[i].statement = statements[i];
  }
  description.index_facts = true;
  return description;
}

writer::FactDescription dictionary_fact(std::string subject, std::string relation, std::string object,
                                        std::string statement) {
  return {std::move(subject), std::move(relation), std::move(object), 1.0, 1, 0, std::move(statement)};
}

// A dictionary as WordNet's module has it: a definition fact, facts that name kinds and
// instances, and "Everest" also known as "mount everest", a name its facts do not carry.
writer::ModuleDescription keyword_dictionary_module() {
  writer::ModuleDescription description = module_description(
      "dictionary", {}, {{"everest", "Everest"}, {"mount everest", "Everest"}, {"mt. everest", "Everest"}},
      {{"IS_A", {"is a kind of"}}, {"HAS_KIND", {}}, {"INSTANCE_OF", {"is an instance of"}}, {"HAS_INSTANCE", {}},
       {"PART_OF", {"is part of"}}});
  description.sources = {{"Dictionary", ""}};
  description.facts = {
      dictionary_fact("mountain peak", "IS_A", "top", "A mountain peak is a kind of top."),
      dictionary_fact("top", "HAS_KIND", "mountain peak", "A kind of top is a mountain peak."),
      dictionary_fact("Everest", "INSTANCE_OF", "mountain peak", "Everest is an instance of mountain peak."),
      dictionary_fact("mountain peak", "HAS_INSTANCE", "Everest", "An instance of mountain peak is Everest."),
      dictionary_fact("mountain peak", "HAS_INSTANCE", "K2", "An instance of mountain peak is K2."),
      dictionary_fact("Everest", "PART_OF", "Himalayas", "Everest is part of Himalayas."),
  };
  description.index_facts = true;
  return description;
}

// A dictionary that files "ubiquitous" under its sense's first word, "omnipresent", by which
// the sense's facts speak of it.
writer::ModuleDescription filed_word_module() {
  writer::ModuleDescription description = module_description(
      "dictionary", {}, {{"omnipresent", "omnipresent"}, {"ubiquitous", "omnipresent"}, {"present", "present"}},
      {{"SIMILAR_TO", {"is similar to"}}, {"EQUIVALENT_TO", {"is another word for"}}, {"RELATED_IN_FORM", {}}});
  description.sources = {{"Dictionary", ""}};
  description.facts = {
      dictionary_fact("omnipresent", "SIMILAR_TO", "present", "Omnipresent is similar to present."),
      dictionary_fact("omnipresent", "RELATED_IN_FORM", "omnipresent",
                      "The adjective ubiquitous is related in form to the noun ubiquity."),
      dictionary_fact("omnipresent", "EQUIVALENT_TO", "omnipresent", "Omnipresent is another word for ubiquitous."),
  };
  description.index_facts = true;
  return description;
}

class KeywordRoad : public KnowledgeBaseTest {
 protected:
  KnowledgeBase load_indexed() {
    KnowledgeBase base = load({
        indexed_module("herbs", {"Turmeric contains curcumin.", "Ginger eases nausea.", "Curcumin is yellow.",
                                 "Ginger calms inflammation.", "Turmeric eases inflammation."}),
        indexed_module("spices", {"Turmeric holds curcuminoids.", "Ginger tea settles the stomach.",
                                  "Saffron is yellow and costly.", "Ginger soothes swelling.", "Turmeric colours rice."}),
        indexed_module("minerals", {"Zinc supports healing.", "Ginger pairs with honey.", "Sulphur is yellow.",
                                    "Zinc calms rashes.", "Turmeric stains yellowish."}),
    });
    auto indexes = open_module_search_indexes(base);
    EXPECT_TRUE(indexes.has_value());
    if (indexes) base = attach_search_indexes(std::move(base), std::move(*indexes));
    return base;
  }
};

TEST_F(KeywordRoad, QuestionsThatNameNoEntityFindTheirFacts) {
  KnowledgeBase base = load_indexed();
  ASSERT_TRUE(base.search_indexes);
  ASSERT_EQ(base.search_indexes->indexes().size(), 3u);
  EXPECT_NE(base.search_indexes->pool(), nullptr);

  const std::chrono::nanoseconds searched_before = keyword_search_time();
  const auto yellow = statements(retrieve_question_facts(base, "What is yellow?", 10));
  EXPECT_GT(keyword_search_time(), searched_before);  // the benchmark's share line reads this
  ASSERT_GE(yellow.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(yellow[i].find("yellow"), std::string::npos) << yellow[i];
  // Word variants reach the other forms the modules hold.
  const auto colours = statements(retrieve_question_facts(base, "Which things stain?", 10));
  ASSERT_FALSE(colours.empty());
  EXPECT_EQ(colours[0], "Turmeric stains yellowish.");
}

TEST_F(KeywordRoad, ManyQuestionsAtOnceAnswerAsOneAfterAnother) {
  KnowledgeBase pooled = load_indexed();
  ASSERT_TRUE(pooled.search_indexes && pooled.search_indexes->pool());
  KnowledgeBase sequential = load_indexed();
  // The same opened indexes without a pool.
  sequential = attach_search_indexes(std::move(sequential),
                                     std::make_unique<SearchIndexSet>(pooled.search_indexes->indexes()));
  const std::vector<std::string> questions = {"What is yellow?", "Does ginger help with nausea?", "What calms rashes?",
                                              "Which spice eases inflammation?", "Is saffron costly?"};
  std::vector<std::future<bool>> askers;
  for (int t = 0; t < 8; ++t) {
    askers.push_back(std::async(std::launch::async, [&] {
      bool same = true;
      for (int round = 0; round < 5; ++round) {
        for (const std::string& question : questions) {
          same &= statements(retrieve_question_facts(pooled, question, 10)) ==
                  statements(retrieve_question_facts(sequential, question, 10));
        }
      }
      return same;
    }));
  }
  for (auto& asker : askers) EXPECT_TRUE(asker.get());
}

TEST_F(KeywordRoad, OtherNamesOfAnEntityFindItsFacts) {
  KnowledgeBase base = load_with_indexes({keyword_dictionary_module()});
  ASSERT_TRUE(base.search_indexes);
  const auto by_name = statements(retrieve_question_facts(base, "What is Everest?", 10));
  ASSERT_FALSE(by_name.empty());
  for (const std::string& statement : by_name) EXPECT_NE(statement.find("Everest"), std::string::npos) << statement;

  // The same facts; of equal scores, the order in which they were found may differ.
  auto by_other_name = statements(retrieve_question_facts(base, "What is Mount Everest?", 10));
  auto sorted_by_name = by_name;
  std::sort(by_other_name.begin(), by_other_name.end());
  std::sort(sorted_by_name.begin(), sorted_by_name.end());
  EXPECT_EQ(by_other_name, sorted_by_name);
  const auto where = statements(retrieve_question_facts(base, "Where is Mount Everest?", 10));
  EXPECT_NE(std::find(where.begin(), where.end(), "Everest is part of Himalayas."), where.end());
  for (const std::string& statement : where) EXPECT_NE(statement.find("Everest"), std::string::npos) << statement;

  auto answer = answer_question(base, "What is Mount Everest?", 12, 5);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->matched);
  EXPECT_EQ(answer->concept_map.center, "Everest");

  // The profile holds the words asked beside the name the facts carry; retrieval reads both
  // from it and rewrites neither.
  for (const auto& [question, asked, entity_name] :
       std::vector<std::tuple<std::string, std::vector<std::string>, std::vector<std::string>>>{
           {"What is Mount Everest?", {"mount", "everest"}, {"everest"}},
           {"What is Everest?", {"everest"}, {}},
       }) {
    const QuestionProfile profile = profile_question(base, question);
    const auto subjects = select_subject_phrases(profile.phrases);
    ASSERT_EQ(subjects.size(), 1u) << question;
    const QuestionPhrase& subject = subjects.front();
    EXPECT_EQ(subject.words, asked) << question;
    EXPECT_EQ(subject.alternatives.size(), asked.size()) << question;
    EXPECT_EQ(subject.entity_name, entity_name) << question;
    EXPECT_EQ(subject.entity_name_alternatives.size(), entity_name.size()) << question;
  }
}

// Asked what a word means that its sense's facts name by another word, the fact that joins the
// two words comes first: the facts after it read as about the word asked.
TEST_F(KeywordRoad, AWordFiledUnderAnotherLeadsWithTheFactThatJoinsThem) {
  KnowledgeBase base = load_with_indexes({filed_word_module()});
  ASSERT_TRUE(base.search_indexes);
  for (const char* question : {"What does ubiquitous mean?", "define ubiquitous", "What is ubiquitous?"}) {
    const auto facts = statements(retrieve_question_facts(base, question, 10));
    ASSERT_EQ(facts.size(), 3u) << question;
    EXPECT_EQ(facts.front(), "Omnipresent is another word for ubiquitous.") << question;
  }
  // The word asked by its own name needs no such lead.
  const auto own = statements(retrieve_question_facts(base, "What does omnipresent mean?", 10));
  ASSERT_FALSE(own.empty());
  EXPECT_NE(own.front(), "Omnipresent is another word for ubiquitous.");
}

// A module without a usable index answers by the entities a question names, beside the modules
// whose indexes answer, as one answer: as if its index were there.
TEST_F(KeywordRoad, EntitiesThatNoIndexHoldsAnswerFromTheirRows) {
  const auto everest =
      statements(retrieve_question_facts(load_with_indexes({keyword_dictionary_module()}), "What is Everest?", 10));
  ASSERT_FALSE(everest.empty());
  writer::ModuleDescription indexed_small = small_module();
  indexed_small.index_facts = true;
  const KnowledgeBase small_alone = load_with_indexes({indexed_small});
  const auto ginger = statements(retrieve_question_facts(small_alone, "What is ginger?", 10));
  ASSERT_FALSE(ginger.empty());

  // The dictionary carries an index; small_module() does not, so its facts are never hits.
  KnowledgeBase base = load_with_indexes({keyword_dictionary_module(), small_module()});
  ASSERT_TRUE(base.search_indexes);
  ASSERT_EQ(base.search_indexes->indexes().size(), 1u);
  struct Case {
    std::string question;
    std::vector<std::string> expected;  // in answer order; empty when nothing may answer
  };
  const std::vector<Case> cases = {
      {"What is ginger?", ginger},
      {"What is zingiber officinale?", ginger},
      {"What is a quince?", {}},
      // Hits in the indexed module keep the keyword road's answer.
      {"What is Everest?", everest},
  };
  for (const Case& c : cases) EXPECT_EQ(statements(retrieve_question_facts(base, c.question, 10)), c.expected) << c.question;

  // Both modules answer a question about what each one holds.
  const auto both = statements(retrieve_question_facts(base, "Is ginger a mountain peak?", 10));
  EXPECT_TRUE(std::find(both.begin(), both.end(), "Ginger helps.") != both.end());
  EXPECT_TRUE(std::find(both.begin(), both.end(), "A mountain peak is a kind of top.") != both.end());
}

}  // namespace
}  // namespace tolvaran::testing
