// The whole question pipeline on writer-built modules, on both retrieval roads, and the odd
// questions that must never fail.
#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "src/answer/answer_question.h"
#include "src/answer/retrieval/fact_retrieval.h"
#include "src/answer/scoring/rank_trace.h"
#include "tests/answer/support/knowledge_base_fixture.h"
#include "tests/search/scripted_module_index.h"
#include "tools/qem_writer/description_json.h"

namespace tolvaran::testing {
namespace {

// Loads small hand-made modules into a knowledge base, asks plain questions and checks which
// statements come back, in what order and with what score. A fact's source is an index into its
// module's source list, the first unless given. Without search indexes a question is answered from
// the entities it names. Attaching scripted indexes replaces the fixture's knowledge base and
// moves questions to keyword search, and an index that fails or finds nothing sends them back to
// the entities. A test that compares the two must therefore take its entity answer before it
// attaches anything. The trace tests check the debug text of the ranking.
writer::FactDescription question_fact(std::string subject, std::optional<std::string> relation, std::optional<std::string> object,
                      double confidence, std::string statement, std::optional<std::uint32_t> source = 0) {
  return {std::move(subject), std::move(relation), std::move(object), confidence, 1, source, std::move(statement)};
}

// Herbs with multi-block tables, a statement group and a summary; a second module shares "ginger".
std::vector<writer::ModuleDescription> herb_modules() {
  writer::ModuleDescription herbs = module_description("herbs", {"ginger", "nausea", "turmeric", "inflammation", "gingerol"}, {},
                                         {{"TREATS_CONDITION", {"treats", "help with"}}, {"CONTAINS", {"contains"}}});
  herbs.sources = {{"Ginger review", "https://example.org/ginger"}, {"Turmeric notes", "https://example.org/turmeric"}};
  // Tests depend on the order and number of these facts: the group below refers to entries 0 and
  // 2, the two nausea statements, and the scripted indexes return fact ids 0 to 4. The last fact
  // has ginger as both subject and object, so a lookup can meet it from either end.
  herbs.facts = {
      question_fact("ginger", "TREATS_CONDITION", "nausea", 0.9, "Ginger may ease nausea."),
      question_fact("ginger", "CONTAINS", "gingerol", 1.0, "Ginger contains gingerol."),
      question_fact("ginger", "TREATS_CONDITION", "nausea", 0.5, "Ginger can relieve nausea."),
      question_fact("turmeric", "TREATS_CONDITION", "inflammation", 0.8, "Turmeric may reduce inflammation.", 1),
      question_fact("ginger", "TREATS_CONDITION", "ginger", 1.0, "Ginger is its own remedy."),
  };
  herbs.groups = {{"Ginger eases nausea .", {0, 2}}};
  const auto sentence = nlohmann::json::array({"Ginger is widely used against nausea.", nlohmann::json::array({0})});
  // The key literal is split before "does" because a hex escape takes every hex digit that
  // follows, and "d" is one. The inner array call is explicit because nlohmann::json reads a
  // braced list of string-first pairs as an object; the section would then become {text: [0]}
  // instead of {"s": [[text, [0]]]}.
  herbs.summaries = {{"t\x1Fginger\x1F" "does", nlohmann::json{{"s", nlohmann::json::array({sentence})}}.dump()}};
  // Two rows per block make a table of five rows span three blocks, so lookups have to cross block
  // boundaries even with this little data.
  for (std::uint16_t id : {5, 6, 7, 8, 9, 10}) herbs.blocks.rows_per_block[id] = 2;

  writer::ModuleDescription remedies = module_description("remedies", {"ginger", "tea"}, {}, {{"USED_IN", {"used in"}}});
  remedies.sources = {{"Kitchen remedies", ""}};
  remedies.facts = {question_fact("ginger", "USED_IN", "tea", 0.6, "Ginger is used in tea.")};
  // The position in this list decides the module id that tests see: herbs is "m0" and remedies is
  // "m1". The indexes attached later are matched by those names, so a new module belongs at the
  // end.
  return {herbs, remedies};
}

class AnswerQuestionTest : public KnowledgeBaseTest {
 protected:
  void SetUp() override {
    KnowledgeBaseTest::SetUp();
    kb_ = load(herb_modules());
  }
  KnowledgeBase kb_;
};

TEST_F(AnswerQuestionTest, EntityRoadEndToEnd) {
  // The last two arguments are limits: at most 12 supporting facts and at most 5 related
  // questions.
  auto answer = answer_question(kb_, "Does ginger help with nausea?", 12, 5);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->matched);
  ASSERT_FALSE(answer->supporting_facts.empty());
  // The relation the question names earns its facts 4.0 over 5 + 2 x confidence.
  ASSERT_GE(answer->supporting_facts.size(), 3u);
  EXPECT_EQ(answer->supporting_facts[0].statement, "Ginger is its own remedy.");
  // Confidence 1.0 gives 5 + 2 x 1.0 + 4 = 11, just ahead of the next fact's 10.80, so the
  // self-referring fact leads although it does not mention nausea.
  EXPECT_EQ(answer->supporting_facts[0].score, 11.0f);
  EXPECT_EQ(answer->supporting_facts[1].statement, "Ginger may ease nausea.");
  // Confidence is stored as a byte: 0.9 x 255 = 229.5 is kept as 230. The expected score has to
  // use 230/255, since 2 x 0.9 would differ under the exact float comparison.
  EXPECT_EQ(answer->supporting_facts[1].score, 5.0f + 2.0f * (230.0f / 255.0f) + 4.0f);
  EXPECT_EQ(answer->supporting_facts[1].source, "Ginger review");
  EXPECT_EQ(answer->supporting_facts[1].source_url, "https://example.org/ginger");
  for (const SupportingFact& f : answer->supporting_facts)
    if (f.statement == "Ginger contains gingerol.") {
      // CONTAINS is not the relation the question names, so this fact gets no bonus: 5 + 2 x 1.0 =
      // 7.
      EXPECT_EQ(f.score, 7.0f);
    }
  bool from_second_module = false;
  for (const SupportingFact& f : answer->supporting_facts) from_second_module |= f.module == "m1";
  EXPECT_TRUE(from_second_module);
  EXPECT_EQ(answer->concept_map.center, "ginger");
  EXPECT_FALSE(answer->related_questions.empty());
  EXPECT_LE(answer->related_questions.size(), 5u);
  // The fact that links ginger to itself must not be turned into a question about how ginger
  // relates to ginger.
  for (const std::string& q : answer->related_questions) EXPECT_EQ(q.find("between ginger and ginger?"), std::string::npos) << q;

  // This question names no particular relation and asks what ginger does, which selects the stored
  // "does" section; the heading is built from the section and the subject.
  auto general = answer_question(kb_, "What does ginger do?", 12, 5);
  ASSERT_TRUE(general);
  ASSERT_EQ(general->summary.size(), 1u);
  EXPECT_EQ(general->summary[0].heading, "What ginger does");
  EXPECT_EQ(general->summary[0].sentences[0].text, "Ginger is widely used against nausea.");

  // A limit of zero related questions is valid input and leaves the list empty; the answer itself
  // still succeeds.
  auto terse = answer_question(kb_, "Does ginger help with nausea?", 12, 0);
  ASSERT_TRUE(terse);
  EXPECT_TRUE(terse->related_questions.empty());
}

TEST_F(AnswerQuestionTest, EntityRoadLimits) {
  // The limit of 50 is far above the number of matching facts, so the count below shows what was
  // found and not where the list was cut.
  auto all = retrieve_question_facts(kb_, "ginger", 50);
  ASSERT_TRUE(all);
  // The self-loop fact is in ginger's subject range and in its object list: it comes once.
  int self_loops = 0;
  for (const SupportingFact& f : *all) self_loops += f.statement == "Ginger is its own remedy.";
  EXPECT_EQ(self_loops, 1);
  EXPECT_EQ(all->size(), 5u);  // four facts of ginger in herbs, one in remedies
  EXPECT_EQ(retrieve_question_facts(kb_, "ginger", 2)->size(), 2u);
  // A zero limit and a subject no module knows both give an empty list inside a successful result,
  // not an error.
  EXPECT_TRUE(retrieve_question_facts(kb_, "ginger", 0)->empty());
  EXPECT_TRUE(retrieve_question_facts(kb_, "quantum chromodynamics", 12)->empty());

  auto unmatched = answer_question(kb_, "  what is it? ", 12, 5);
  ASSERT_TRUE(unmatched);
  EXPECT_FALSE(unmatched->matched);
  EXPECT_TRUE(unmatched->summary.empty());
  EXPECT_EQ(unmatched->concept_map.center, "what is it?");  // no subject phrase: the trimmed question
}

// A word that the question profile sets aside (an aspect word, or filler trimmed from the
// subject) may name a stored entity with more and better facts than the question's subject.
// Only the subject's facts are retrieved; a question that names nothing else falls back to all.
TEST_F(KnowledgeBaseTest, SetAsideWordsDoNotTakeOverTheEntityRoad) {
  writer::ModuleDescription words = module_description(
      "words", {"benefit", "payment", "difference", "between", "curcumin", "turmeric", "cat", "lion", "feline"}, {},
      {{"IS_A", {}}, {"CONTAINS", {}}});
  words.sources = {{"Dictionary", ""}};
  // The words to be set aside get confidence 1.0 and so would score 7, against about 6 for the
  // subjects' facts at 0.5. "benefit" has three facts, and "difference" and "between" have three
  // together, exactly the limit used below, so if they were retrieved they would push out every
  // expected statement.
  words.facts = {
      question_fact("benefit", "IS_A", "payment", 1.0, "A benefit is a kind of payment."),
      question_fact("benefit", std::nullopt, std::nullopt, 1.0, "A death benefit is a benefit."),
      question_fact("benefit", std::nullopt, std::nullopt, 1.0, "A fringe benefit is a benefit."),
      question_fact("difference", std::nullopt, std::nullopt, 1.0, "A difference is a quality."),
      question_fact("difference", std::nullopt, std::nullopt, 1.0, "A difference is a number."),
      question_fact("between", std::nullopt, std::nullopt, 1.0, "Between means in the interval."),
      question_fact("curcumin", std::nullopt, std::nullopt, 0.5, "Curcumin may ease joint pain."),
      question_fact("turmeric", "CONTAINS", "curcumin", 0.5, "Turmeric contains curcumin."),
      question_fact("cat", "IS_A", "feline", 0.5, "A cat is a feline."),
      question_fact("lion", "IS_A", "feline", 0.5, "A lion is a big feline."),
  };
  const KnowledgeBase kb = load({words});

  const struct {
    const char* question;
    std::vector<std::string> statements;  // in answer order
  } cases[] = {
      {"What are the benefits of curcumin?", {"Curcumin may ease joint pain.", "Turmeric contains curcumin."}},
      {"What is the difference between a cat and a lion?", {"A cat is a feline.", "A lion is a big feline."}},
      // Nothing but the aspect word: its facts are the answer.
      {"What are the benefits?",
       {"A benefit is a kind of payment.", "A death benefit is a benefit.", "A fringe benefit is a benefit."}},
  };
  for (const auto& c : cases) {
    auto answer = answer_question(kb, c.question, 3, 0);
    ASSERT_TRUE(answer) << c.question;
    std::vector<std::string> statements;
    for (const SupportingFact& f : answer->supporting_facts) statements.push_back(f.statement);
    // The whole list is compared, so an extra fact fails as surely as a missing one: the curcumin
    // question may return only two although three are allowed. Facts of equal confidence are
    // expected in the order the module lists them.
    EXPECT_EQ(statements, c.statements) << c.question;
    auto retrieved = retrieve_question_facts(kb, c.question, 3);
    ASSERT_TRUE(retrieved) << c.question;
    EXPECT_EQ(retrieved->size(), c.statements.size()) << c.question;
  }
}

// Without a search index a question reads its entities' facts from the tables, where a link
// stated from both ends comes twice: the answer states it once, by the entity it names.
TEST_F(KnowledgeBaseTest, TheEntityRoadStatesEachLinkOnce) {
  writer::ModuleDescription words =
      module_description("words", {"mint", "peppermint", "menthol"}, {},
                         {{"IS_A", {}}, {"HAS_KIND", {}}, {"CONTAINS", {}}});
  words.sources = {{"Dictionary", ""}};
  // The first two facts state one link from opposite ends. The one that starts from mint has the
  // higher confidence, so the peppermint question below shows that the end the question names
  // decides which statement is kept, not the score.
  words.facts = {
      question_fact("mint", "HAS_KIND", "peppermint", 1.0, "A kind of mint is a peppermint."),
      question_fact("peppermint", "IS_A", "mint", 0.5, "A peppermint is a kind of mint."),
      question_fact("peppermint", "CONTAINS", "menthol", 0.5, "A peppermint contains a menthol."),
  };
  const KnowledgeBase kb = load({words});
  // Three facts touch peppermint and the limit is 3, so the missing third statement was dropped as
  // a repeat and not cut off by the limit.
  EXPECT_EQ(statements(retrieve_question_facts(kb, "peppermint", 3)),
            (std::vector<std::string>{"A peppermint is a kind of mint.", "A peppermint contains a menthol."}));
  EXPECT_EQ(statements(retrieve_question_facts(kb, "mint", 3)),
            (std::vector<std::string>{"A kind of mint is a peppermint."}));
}

// The demo module's relations carry the words people type, so a question that names a relation
// brings that relation's facts first rather than the subject's definitions.
TEST_F(KnowledgeBaseTest, DemoModuleAnswersWithTheRelationTheQuestionNames) {
  // The path is joined from adjacent string literals, so TOLVARAN_DEMO_DIR must be defined as a
  // quoted string. The expected statements are copied from that JSON file, and rewording them
  // there means updating them here.
  auto demo = writer::load_module_description(TOLVARAN_DEMO_DIR "/herbs-and-nutrients.json");
  ASSERT_TRUE(demo) << demo.error().message;
  const KnowledgeBase kb = load({*demo});

  const struct {
    const char* question;
    std::vector<std::string> first_statements;
  } cases[] = {
      {"Does ginger help with nausea?",
       {"Ginger may ease nausea and vomiting in early pregnancy.",
        "Ginger root has long been used to settle nausea after surgery and during travel.",
        "Ginger can help with indigestion by speeding up the emptying of the stomach."}},
      {"What does garlic interact with?", {"Garlic supplements can increase the effect of warfarin and the risk of bleeding."}},
  };
  for (const auto& c : cases) {
    auto facts = retrieve_question_facts(kb, c.question, 12);
    ASSERT_TRUE(facts) << c.question;
    // Only the leading facts are fixed, so more may follow. The size is asserted first because the
    // loop indexes the result directly.
    ASSERT_GE(facts->size(), c.first_statements.size()) << c.question;
    for (std::size_t i = 0; i < c.first_statements.size(); ++i)
      EXPECT_EQ((*facts)[i].statement, c.first_statements[i]) << c.question << ", fact " << i;
  }
}

// Hits scripted per module index: every fact of the module, best first by fact id.
// Hits scripted per module index: every fact of the module, best first by fact id.
class ScriptedIndex : public ScriptedModuleIndex {
 public:
  // The search function captures this while the base class is still being built, before
  // last_request exists. It may therefore run only after construction, and the object must stay
  // where it is, which holding it by shared pointer ensures.
  explicit ScriptedIndex(std::uint32_t facts)
      : ScriptedModuleIndex(
            [this, facts](const SearchRequest& request, const std::string& name) {
              last_request = request;
              std::vector<SearchHit> hits;
              // Returns the smaller of the module's fact count and the requested limit. Scores
              // fall by one per id, so five facts get 10, 9, 8, 7 and 6 and there are no ties.
              for (std::uint32_t id = 0; id < facts && hits.size() < request.limit; ++id)
                hits.push_back({name, id, 10.0f - static_cast<float>(id)});
              return hits;
            },
            Segments{{{"gingers", 2}}}) {}
  // Holds the latest request only; each search overwrites it, so read it right after the question
  // it belongs to.
  mutable SearchRequest last_request;
};

TEST_F(AnswerQuestionTest, KeywordRoadEndToEnd) {
  // Kept in its own variable because the index set takes over the list, and the test still has to
  // read the recorded request afterwards.
  auto herbs_index = std::make_shared<ScriptedIndex>(5);
  // The names must equal the module ids given on loading, and 5 and 1 match the number of facts in
  // herbs and remedies.
  std::vector<ModuleSearchIndex> indexes = {{"m0", 5, herbs_index}, {"m1", 1, std::make_shared<ScriptedIndex>(1)}};
  kb_ = attach_search_indexes(std::move(kb_), std::make_unique<SearchIndexSet>(std::move(indexes)));

  auto answer = answer_question(kb_, "Does ginger help with nausea?", 12, 5);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->matched);
  ASSERT_FALSE(answer->supporting_facts.empty());
  const SearchRequest& request = herbs_index->last_request;
  // The index is asked for 250 hits although the answer keeps at most 12, so ranking has many more
  // candidates than it returns.
  EXPECT_EQ(request.limit, 250u);
  ASSERT_TRUE(request.relation_text);
  EXPECT_EQ(*request.relation_text, "TREATS_CONDITION");
  EXPECT_TRUE(std::is_sorted(request.relation_names.begin(), request.relation_names.end()));
  bool widened = false;
  // The question says only "ginger"; "gingers" comes from the terms the scripted index reports.
  // One entry with exactly these two forms, in this order, is enough.
  for (const SearchEntry& entry : request.entries)
    for (const auto& forms : entry.words) widened |= forms == std::vector<std::string>{"ginger", "gingers"};
  EXPECT_TRUE(widened);

  // Entity references do not matter on this road.
  const EntityRef bogus{0, 3};
  auto with_refs = retrieve_facts(kb_, "Does ginger help with nausea?", 12, std::span(&bogus, 1));
  auto without_refs = retrieve_facts(kb_, "Does ginger help with nausea?", 12, {});
  ASSERT_TRUE(with_refs && without_refs);
  ASSERT_EQ(with_refs->size(), without_refs->size());
  for (std::size_t i = 0; i < with_refs->size(); ++i) EXPECT_EQ((*with_refs)[i].statement, (*without_refs)[i].statement);
  EXPECT_TRUE(retrieve_facts(kb_, "ginger", 0, {})->empty());
}

// Indexes that open but fail when searched: the question that meets the failure, and every
// later one, is answered as if the modules had no index (the entity road), with one line.
TEST_F(AnswerQuestionTest, IndexesThatFailWhenSearchedGiveWayToTheEntityRoad) {
  const std::string question = "Does ginger help with nausea?";
  // Captures the fixture by reference, so the same call asks whichever knowledge base kb_ holds at
  // that moment, before and after the indexes are attached.
  const auto statements_of = [&] {
    std::vector<std::string> out;
    auto answer = answer_question(kb_, question, 12, 5);
    EXPECT_TRUE(answer.has_value());
    if (answer)
      for (const SupportingFact& f : answer->supporting_facts) out.push_back(f.statement);
    return out;
  };
  // Must be taken before the failing indexes are attached, as it is the baseline that both later
  // answers have to equal.
  const std::vector<std::string> entity_road = statements_of();
  ASSERT_FALSE(entity_road.empty());

  // One counter is shared by both failing indexes, so 2 means one search in each module.
  auto searches = std::make_shared<int>(0);
  const auto failing = [&] {
    return std::make_shared<ScriptedModuleIndex>(
        [searches](const SearchRequest&, const std::string&) -> Result<std::vector<SearchHit>> {
          ++*searches;
          return fail("Data corruption: the postings end early");
        },
        ScriptedModuleIndex::Segments{{{"gingers", 2}}});
  };
  std::vector<std::string> lines;
  std::vector<ModuleSearchIndex> indexes = {{"m0", 5, failing()}, {"m1", 1, failing()}};
  kb_ = attach_search_indexes(std::move(kb_), std::make_unique<SearchIndexSet>(
                                                  std::move(indexes), nullptr,
                                                  [&](std::string_view line) { lines.emplace_back(line); }));
  EXPECT_EQ(statements_of(), entity_road);
  // One line for each module whose index failed, not one for each question.
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(*searches, 2);
  // The second round asks the same question again: the answer stays the same while the line and
  // search counts do not move, which shows that a failed index is given up for good and not
  // retried.
  EXPECT_EQ(statements_of(), entity_road);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(*searches, 2);  // no longer searched
}

// A module whose index fails when searched answers by the entities the question names, beside
// the module whose index still answers, in one answer.
TEST_F(AnswerQuestionTest, AModuleWhoseIndexFailsAnswersBesideOneWhoseIndexWorks) {
  const auto failing = std::make_shared<ScriptedModuleIndex>(
      [](const SearchRequest&, const std::string&) -> Result<std::vector<SearchHit>> {
        return fail("Data corruption: the postings end early");
      },
      ScriptedModuleIndex::Segments{{{"gingers", 2}}});
  std::vector<std::string> lines;
  std::vector<ModuleSearchIndex> indexes = {{"m0", 5, failing}, {"m1", 1, std::make_shared<ScriptedIndex>(1)}};
  kb_ = attach_search_indexes(std::move(kb_), std::make_unique<SearchIndexSet>(
                                                  std::move(indexes), nullptr,
                                                  [&](std::string_view line) { lines.emplace_back(line); }));
  for (int round = 0; round < 2; ++round) {  // as the index fails, and once it is no longer searched
    auto answer = answer_question(kb_, "Does ginger help with nausea?", 12, 5);
    ASSERT_TRUE(answer.has_value());
    std::vector<std::string> statements;
    for (const SupportingFact& f : answer->supporting_facts) statements.push_back(f.statement);
    // The tea statement exists only in remedies, whose index works, and nausea appears only in
    // statements of herbs, whose index fails, so together the two checks prove that both modules
    // contributed.
    EXPECT_TRUE(mentions(statements, "Ginger is used in tea.")) << round;
    EXPECT_TRUE(mentions(statements, "nausea")) << round;
  }
  // Still one line after two rounds: the failure is reported once, and the working module reports
  // nothing.
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(AnswerQuestionTest, OddQuestionsNeverFail) {
  // Puts a space at every eighth byte, which makes 12,800 words of seven letters out of 102,400
  // bytes.
  std::string long_question(100 * 1024, 'a');
  for (std::size_t i = 7; i < long_question.size(); i += 8) long_question[i] = ' ';
  std::string many_words;
  for (int i = 0; i < 200; ++i) many_words += i % 3 ? "ginger " : "nausea? ";
  // Covers empty and blank input, punctuation alone, bytes that are not valid UTF-8 (an overlong
  // form and a lone surrogate among them), and filler words alone. The last string is given its
  // length of 7 so that the zero byte in the middle does not end it.
  const std::string questions[] = {
      "", "   ", "?!.,;:()[]{}", "\xff\xfe\xc0\xaf ginger \xed\xa0\x80", "the of and is what how", long_question, many_words,
      std::string("gin\0ger", 7),
  };
  // The first pass must run without indexes, since attaching one changes kb_ for the rest of the
  // test. The second pass indexes only m0 and leaves m1 without an index.
  for (int road = 0; road < 2; ++road) {
    if (road == 1) {
      std::vector<ModuleSearchIndex> indexes = {{"m0", 5, std::make_shared<ScriptedIndex>(5)}};
      kb_ = attach_search_indexes(std::move(kb_), std::make_unique<SearchIndexSet>(std::move(indexes)));
    }
    for (const std::string& q : questions) {
      // Only success is required: such a question may go unmatched, but it must not return an
      // error.
      auto answer = answer_question(kb_, q, 12, 5);
      EXPECT_TRUE(answer.has_value()) << "road " << road << ", question of " << q.size() << " bytes";
    }
  }
}

TEST(RankTrace, DurationsAsTheTraceShowsThem) {
  using std::chrono::nanoseconds;
  // The largest unit the value reaches is used, with as many decimals as are needed and no
  // trailing zeros: 1500 ns is 1.5µs, and one nanosecond over a second needs all nine. Negative
  // durations are shown as zero.
  const struct {
    std::int64_t nanos;
    const char* text;
  } cases[] = {
      {0, "0ns"}, {-5, "0ns"}, {999, "999ns"}, {1000, "1µs"}, {1500, "1.5µs"}, {1'234'567, "1.234567ms"},
      {2'000'000'000, "2s"}, {1'000'000'001, "1.000000001s"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_trace_duration(nanoseconds(c.nanos)), c.text) << c.nanos;
}

// The question comes from a client and the facts from modules: the trace, written to the
// terminal, shows them without escape sequences, C1 or bidirectional controls, or separators.
TEST(RankTrace, ShowsTheQuestionAndTheFactsAsPrintableText) {
  QuestionProfile profile;
  profile.relation_hint = "TREATS\u009b2J";
  QuestionPhrase& phrase = profile.phrases.emplace_back();
  phrase.words = {"gin\x1b[31mger", "tea\u202E"};
  phrase.weight = 1.0f;
  phrase.is_subject = true;
  ScoredFact scored;
  scored.fact.relation = "TREATS\u2028";
  scored.fact.statement = "Ginger\x1b]0;PWNED\x07 soothes\u0085 nausea.\u2029";
  const std::string trace = format_rank_trace("What\x1b]0;PWNED\x07 does \u202Eginger\u009b2J treat?\u2028x", profile,
                                              {}, std::span(&scored, 1));
  // Only the control characters are dropped and the printable rest of a sequence stays, hence
  // "]0;PWNED" and "2J". The line separator goes too, so the question remains on one line.
  EXPECT_TRUE(trace.starts_with("-- What]0;PWNED does ginger2J treat?x\n")) << trace;
  EXPECT_NE(trace.find("relation Some(\"TREATS2J\")"), std::string::npos) << trace;
  EXPECT_NE(trace.find("[\"gin\\u{1b}[31mger\", \"tea\"]"), std::string::npos) << trace;  // C0 shown escaped
  EXPECT_NE(trace.find("[TREATS] Ginger]0;PWNED soothes nausea.\n"), std::string::npos) << trace;
  for (const std::string_view unprintable : {"\x1b", "\x07", "\u009b", "\u0085", "\u202E", "\u2028", "\u2029"})
    EXPECT_EQ(trace.find(unprintable), std::string::npos) << trace;
}

TEST_F(AnswerQuestionTest, RankTraceWithEmptyValueAndNoHits) {
  // The scripted index returns no hits although the module has five facts, which leads to the path
  // taken when keyword search finds nothing.
  std::vector<ModuleSearchIndex> indexes = {{"m0", 5, std::make_shared<ScriptedIndex>(0)}};
  kb_ = attach_search_indexes(std::move(kb_), std::make_unique<SearchIndexSet>(std::move(indexes)));
  ::setenv("TOLVARAN_RANK_DEBUG", "", 1);
  ::testing::internal::CaptureStderr();
  auto facts = retrieve_facts(kb_, "What treats quince?", 12, {});
  // Reading the captured text also ends the capture, so it comes before the assertions; a failed
  // ASSERT would otherwise return with stderr still redirected.
  std::string trace = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(facts);
  EXPECT_TRUE(facts->empty());  // no hits, and the question names no entity
  EXPECT_TRUE(trace.starts_with("-- What treats quince?\n   intent ")) << trace;
  // "treats" is one of the phrases of TREATS_CONDITION, so the relation is recognised even though
  // quince is unknown.
  EXPECT_NE(trace.find(", relation Some(\"TREATS_CONDITION\")"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" (0 facts)\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("   topic "), std::string::npos) << trace;

  // Without hits, the entities the question names answer from their rows, as without indexes.
  ::testing::internal::CaptureStderr();
  facts = retrieve_facts(kb_, "Does ginger help with nausea?", 12, {});
  trace = ::testing::internal::GetCapturedStderr();
  ::unsetenv("TOLVARAN_RANK_DEBUG");
  ASSERT_TRUE(facts);
  ASSERT_FALSE(facts->empty());
  // The same first fact and score as without any index: 5 + 2 x 1.0 + 4 = 11.
  EXPECT_EQ((*facts)[0].statement, "Ginger is its own remedy.");
  EXPECT_EQ((*facts)[0].score, 11.0f);
  EXPECT_NE(trace.find(" (0 facts)\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("   no keyword hits: "), std::string::npos) << trace;

  ::testing::internal::CaptureStderr();
  (void)retrieve_facts(kb_, "Does ginger help with nausea?", 12, {});
  // The variable was removed above and nothing is written any more, so the setting is looked up on
  // each call and not remembered from the first.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace tolvaran::testing
