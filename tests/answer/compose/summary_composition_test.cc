// Summary composition: which record keys a question leads to, how records are read and
// rejected, and the sources of each sentence.
#include <gtest/gtest.h>

#include <numeric>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "src/answer/answer_question.h"
#include "src/answer/compose/summary_composition.h"
#include "src/answer/question/profile_question.h"
#include "tests/answer/compose/compose_fixture.h"

namespace tolvaran::testing {
namespace {

using Sections = std::vector<SummarySection>;

std::string key(std::initializer_list<std::string_view> parts) { return fmt::format("{}", fmt::join(parts, "\x1F")); }

// A record of one sentence citing fact 0.
writer::SummaryDescription record(std::string record_key, std::string text) {
  const auto sentence = nlohmann::json::array({std::move(text), nlohmann::json::array({0})});
  return {std::move(record_key), nlohmann::json{{"s", nlohmann::json::array({sentence})}}.dump()};
}

class SummaryCompositionTest : public KnowledgeBaseTest {
 protected:
  static writer::ModuleDescription herbs() {
    auto description = module_description("herbs", {"turmeric", "ginger", "headaches", "smoking", "spinach", "iron", "berry"},
                            {{"indian saffron", "Curcuma Longa"}, {"ginger root", "ginger"}},
                            {{"CAUSES", {"cause"}}, {"CONTAINS", {"contain"}}});
    description.sources = {{"Herb notes", "https://example.org/herbs"}};
    add_facts(description, "turmeric", std::nullopt, std::nullopt, 1, 0);
    return description;
  }
};

TEST_F(SummaryCompositionTest, QuestionsLeadToKeysByIntentAndSubjects) {
  auto description = herbs();
  for (const auto& [record_key, heading] : std::vector<std::pair<std::string, std::string>>{
           {key({"t", "turmeric", "does"}), "What turmeric does"},
           {key({"t", "turmeric", "cautions"}), "Cautions about turmeric"},
           {key({"t", "ginger", "does"}), "What ginger does"},
           {key({"t", "ginger", "is"}), "What ginger is"},
           {key({"t", "quinoa", "is"}), "What quinoa is"},
           {key({"t", "headaches", "affects"}), "What affects headaches"},
           {key({"t", "headaches", "causes"}), "What causes headaches"},
           {key({"t", "smoking", "leads"}), "What smoking leads to"},
           {key({"t", "spinach", "contains"}), "What spinach contains"},
           {key({"t", "iron", "found"}), "Where iron is found"},
           {key({"t", "berry", "is"}), "What berry is"},
           {key({"t", "curcuma longa", "is"}), "What curcuma longa is"},
           {key({"p", "ginger", "turmeric"}), "the pair"},
           {key({"p", "ginger", "ginger"}), "the same subject twice"},
       }) {
    description.summaries.push_back(record(record_key, heading));
  }
  const KnowledgeBase base = load({description});

  const struct {
    const char* question;
    std::vector<std::string> headings;
  } cases[] = {
      {"tell me about turmeric", {"What turmeric does"}},  // General: "is" has no record
      {"tell me about ginger", {"What ginger is", "What ginger does"}},
      {"is turmeric safe", {"Cautions about turmeric"}},
      {"how much turmeric per day", {}},                       // Amount: no summary
      {"what is quinoa", {"What quinoa is"}},                  // unknown: the words are the name
      {"what is good for headaches", {"What affects headaches"}},
      {"what causes headaches", {"What causes headaches"}},    // after the relation phrase: target
      {"what does smoking cause", {"What smoking leads to"}},  // before it: agent
      {"what does spinach contain", {"What spinach contains"}},
      {"what's in spinach", {"What spinach contains"}},       // asked what it holds, not what it is
      {"which foods contain iron", {"Where iron is found"}},
      {"what are berries", {"What berry is"}},                 // singular form
      {"what is indian saffron", {"What curcuma longa is"}},   // surface form: stored name, lower-cased
      // Compared, each side is defined after how the two relate.
      {"turmeric versus ginger", {"How turmeric and ginger relate", "What ginger is"}},
      {"ginger versus turmeric", {"How ginger and turmeric relate", "What ginger is"}},
      // The phrase after "which" names the kind of the answer: the other subject is summed up.
      {"which berry tastes like ginger", {"What ginger is", "What ginger does"}},
      {"ginger root vs ginger", {}},  // both name ginger
      {"turmeric, ginger or spinach", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> headings;
    for (const SummarySection& section : compose_summary(base, c.question)) headings.push_back(section.heading);
    EXPECT_EQ(headings, c.headings) << c.question;
  }

  const Sections pair = compose_summary(base, "ginger versus turmeric");
  ASSERT_FALSE(pair.empty());
  EXPECT_EQ(pair.front(), (SummarySection{"How ginger and turmeric relate",
                                          {{"the pair", {{"Herb notes", "https://example.org/herbs"}}}}}));
}

// A summary kept under another word of an entity ("ubiquitous", an alias of "omnipresent")
// answers for that word, under its heading; a module's records come before a later module's.
TEST_F(SummaryCompositionTest, AWordAskedFindsItsOwnSummaryFirst) {
  auto words = module_description("words", {"omnipresent", "spinach"},
                                  {{"ubiquitous", "omnipresent"}, {"spinage", "spinach"}});
  words.sources = {{"Dictionary", ""}};
  add_facts(words, "omnipresent", std::nullopt, std::nullopt, 1, 0);
  words.summaries = {record(key({"t", "omnipresent", "is"}), "Omnipresent means present everywhere."),
                     record(key({"t", "ubiquitous", "is"}), "Ubiquitous means present everywhere."),
                     record(key({"t", "spinach", "is"}), "Spinach: a leafy plant.")};
  auto later = module_description("later", {"spinach"}, {{"spinage", "spinach"}});
  later.sources = {{"Later", ""}};
  add_facts(later, "spinach", std::nullopt, std::nullopt, 1, 0);
  later.summaries = {record(key({"t", "spinage", "is"}), "Spinage is an old name.")};
  const KnowledgeBase base = load({words, later});
  const struct {
    const char* question;
    std::string heading;
    std::string sentence;
  } cases[] = {
      {"what does ubiquitous mean", "What ubiquitous is", "Ubiquitous means present everywhere."},
      {"what is omnipresent", "What omnipresent is", "Omnipresent means present everywhere."},
      {"what is spinage", "What spinach is", "Spinach: a leafy plant."},
  };
  for (const auto& c : cases) {
    const Sections sections = compose_summary(base, c.question);
    ASSERT_EQ(sections.size(), 1u) << c.question;
    EXPECT_EQ(sections[0].heading, c.heading) << c.question;
    ASSERT_EQ(sections[0].sentences.size(), 1u) << c.question;
    EXPECT_EQ(sections[0].sentences[0].text, c.sentence) << c.question;
  }
}

// A comparison defines each side and a copular question its first subject, in the sense that
// the answer's facts speak of: the one that reaches the kind the question names, else the noun
// reading a module keeps (the hawk that is a raptor, not the verb), else one that a fact says
// the kind of (the illness, not the word's adjective); with no facts, the sense the word names.
TEST_F(SummaryCompositionTest, ComparedAndCopularQuestionsDefineTheSensesAsked) {
  auto description = module_description(
      "dictionary",
      {"alligator", "crocodile", "tomato", "fruit", "vegetable", "seal", "seal (pinniped)", "pinniped", "device",
       "animal", "cold", "cold (illness)", "chilly", "illness", "infection", "hawk", "hawk (raptor)", "raptor", "sell",
       "mammal"},
      {{"hawk (noun)", "hawk (raptor)"}}, {{"IS_A", {"is a"}}, {"SIMILAR_TO", {"is similar to"}}});
  description.sources = {{"Dictionary", ""}};
  description.facts = {
      stated_fact("seal (pinniped)", "IS_A", "pinniped", "A seal is a kind of pinniped.", 0),
      stated_fact("pinniped", "IS_A", "animal", "A pinniped is a kind of animal.", 0),
      stated_fact("seal", "IS_A", "device", "A seal is a kind of device.", 0),
      stated_fact("cold (illness)", "IS_A", "illness", "A cold is a kind of illness.", 0),
      stated_fact("cold", "SIMILAR_TO", "chilly", "Cold is similar to chilly.", 0),
      stated_fact("hawk", "IS_A", "sell", "To hawk is a way to sell.", 0),
      stated_fact("hawk (raptor)", "IS_A", "raptor", "A hawk is a kind of raptor.", 0),
  };
  description.summaries = {
      record(key({"t", "alligator", "is"}), "Alligator: a reptile with a broad snout."),
      record(key({"t", "crocodile", "is"}), "Crocodile: a reptile with a long snout."),
      record(key({"t", "tomato", "is"}), "Tomato: a pulpy fruit eaten as a vegetable."),
      record(key({"t", "seal", "is"}), "Seal: a device that makes an impression."),
      record(key({"t", "seal (pinniped)", "is"}), "Seal: a marine mammal."),
      record(key({"t", "cold", "is"}), "Cold means having a low temperature."),
      record(key({"t", "cold (illness)", "is"}), "Cold: a mild viral infection."),
      record(key({"t", "hawk", "is"}), "To hawk is to sell."),
      record(key({"t", "hawk (raptor)", "is"}), "Hawk: a diurnal bird of prey."),
  };
  description.index_facts = true;
  const KnowledgeBase base = load_with_indexes({description});
  const auto sections_of = [](const std::vector<SummarySection>& summary) {
    std::vector<std::pair<std::string, std::string>> sections;
    for (const SummarySection& section : summary)
      sections.emplace_back(section.heading, section.sentences.empty() ? "" : section.sentences.front().text);
    return sections;
  };
  // Composed from given facts: a comparison, a copular question with one sense, and one with none.
  const struct {
    const char* question;
    std::vector<SupportingFact> facts;
    std::vector<std::pair<std::string, std::string>> sections;  // heading, first sentence
  } composed[] = {
      {"alligator vs crocodile",
       {},
       {{"What alligator is", "Alligator: a reptile with a broad snout."},
        {"What crocodile is", "Crocodile: a reptile with a long snout."}}},
      {"is a tomato a fruit",
       {answer_fact("tomato", "IS_A", "vegetable")},
       {{"What tomato is", "Tomato: a pulpy fruit eaten as a vegetable."}}},
      {"is a cold an infection", {}, {{"What cold is", "Cold means having a low temperature."}}},
  };
  for (const auto& c : composed)
    EXPECT_EQ(sections_of(compose_summary(base, profile_question(base, c.question), c.facts)), c.sections) << c.question;
  // Answered whole: the sense is the one scoring judged asked about among the facts it ranked.
  const struct {
    const char* question;
    std::vector<std::pair<std::string, std::string>> sections;
  } answered[] = {
      {"what kind of animal is a seal", {{"What seal is", "Seal: a marine mammal."}}},
      {"is a seal an animal", {{"What seal is", "Seal: a marine mammal."}}},
      {"is a cold an infection", {{"What cold is", "Cold: a mild viral infection."}}},
      // The module keeps the noun reading of a word whose own sense is a verb.
      {"is a hawk a mammal", {{"What hawk is", "Hawk: a diurnal bird of prey."}}},
  };
  for (const auto& c : answered) {
    Result<Answer> answer = answer_question(base, c.question, 10, 0);
    ASSERT_TRUE(answer.has_value()) << c.question;
    EXPECT_EQ(sections_of(answer->summary), c.sections) << c.question;
  }
}

TEST_F(SummaryCompositionTest, NoSummaryOrGroupTablesGiveNothing) {
  const KnowledgeBase base = load({herbs()});
  EXPECT_TRUE(compose_summary(base, "what does ginger do").empty());
  EXPECT_TRUE(compose_summary(KnowledgeBase{}, "what does ginger do").empty());
}

// Ginger's 50 facts in module 6: 0 and 2 cite the review, 1 and 5-39 the notes, 3 nothing, 4 a
// locator that is not a web address, 40-49 a source that only ids past the 40th reach.
writer::ModuleDescription sourced_module() {
  auto description = module_description("m6", {"ginger"});
  description.sources = {{"Ginger review", " https://example.org/ginger "}, {"Notes", ""}, {"Bad url", "ftp://x"}, {"Late", ""}};
  const std::uint32_t sources[5] = {0, 1, 0, qem::kNoSource, 2};
  for (std::uint32_t i = 0; i < 50; ++i) add_facts(description, "ginger", std::nullopt, std::nullopt, 1, i < 5 ? sources[i] : i < 40 ? 1 : 3);
  std::vector<int> all_ids(50);
  std::iota(all_ids.begin(), all_ids.end(), 0);
  const std::string document = fmt::format(
      R"({{"title": "ignored", "s": [[" Ginger eases nausea. ", [0, -1, 1.5, "3", 1, 2, 3, 4, 50, 4294967296], "extra"],)"
      R"([" \t ", [0]], ["No ids", []], ["Many facts.", [{}]]]}})",
      fmt::join(all_ids, ", "));
  description.summaries = {{key({"t", "ginger", "does"}), document}};
  return description;
}

TEST_F(SummaryCompositionTest, UnusableRecordsPassToTheNextModule) {
  const std::string does = key({"t", "ginger", "does"});
  const auto with_document = [&](const std::string& slug, std::string document) {
    auto description = module_description(slug, {"ginger"});
    add_facts(description, "ginger", std::nullopt, std::nullopt, 2);
    description.summaries = {{does, std::move(document)}};
    return description;
  };
  const KnowledgeBase base = load({
      module_description("m0", {"ginger"}),                                                  // no summary table
      with_document("m1", R"({"s": [["Ginger.", []], ["Ginger too.", [2, 999]]]})"),  // no id below the fact count
      with_document("m2", R"({"s": [["Fine.", [0]], ["Only a text"]]})"),             // one entry without ids
      with_document("m3", R"({"s": [["Broken.", [0]])"),                               // not JSON
      with_document("m4", R"({"s": {"0": ["Not a list.", [0]]}})"),
      with_document("m5", ""),  // the key and its NUL, nothing more
      sourced_module(),
      with_document("m7", R"({"s": [["A later module.", [0]]]})"),
  });

  const SummarySource review{"Ginger review", "https://example.org/ginger"}, notes{"Notes", ""}, bad{"Bad url", ""};
  const Sections expected = {{"What ginger does",
                              {{"Ginger eases nausea.", {review, notes, bad}}, {"Many facts.", {review, notes, bad}}}}};
  EXPECT_EQ(compose_summary(base, "what does ginger do"), expected);
}

}  // namespace
}  // namespace tolvaran::testing
