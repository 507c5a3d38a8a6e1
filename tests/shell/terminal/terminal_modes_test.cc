/*
 * Checks what the terminal modes print: the version line, the module table, the benchmark, the
 * interactive prompt and the single question. Each mode writes to a string stream, and much of the
 * output is compared as a whole, so spacing and column widths count. The benchmark takes its clock
 * as an argument, which lets a scripted one produce known times. The prompt tests feed whole
 * sessions as input and rely on one piece of state, the list of related questions from the latest
 * answer.
 */
#include "src/shell/terminal_modes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/terminal/terminal_fixture.h"

namespace tolvaran::testing {
namespace {

// The version and date are written out here and in kSummaryHead, so both places change together.
TEST(VersionLine, NamesVersionAndPublishDate) {
  std::ostringstream out;
  print_version_line(out);
  EXPECT_EQ(out.str(), "Tolvaran 0.5.4 (published 2026-11-27)\n");
}

class ModuleSummaryTest : public KnowledgeBaseTest {};

// A module without a version whose display name is longer than the name column.
writer::ModuleDescription unversioned_description() {
  writer::ModuleDescription description = module_description("long", {"ginger", "nausea"});
  description.relations = {{"TREATS_CONDITION", {"treats"}}};
  description.facts = {{.subject = "ginger", .relation = "TREATS_CONDITION", .object = "nausea", .source = std::nullopt, .statement = "Ginger treats nausea."}};
  // The metadata has no version entry, which the table shows as a dash. The fact names no source,
  // so the module's source count is 0.
  description.metadata = R"({"module_slug": "long", "module_name": "A Very Long Module Name Past Its Column"})";
  description.header.long_form = false;
  description.header.build_time = 1765497600;  // 2025-12-12
  return description;
}

const std::string kSummaryHead =
    "Tolvaran 0.5.4 (published 2026-11-27)\n\n"
    "MODULE                            VERSION  PUBLISHED      FACTS   ENTITIES    SOURCES  SIGNATURE\n" +
    std::string(104, '-') + "\n";

// A name that is too long is printed whole and pushes the rest of its row to the right. The total
// adds up the facts alone, 38 + 1 = 39.
TEST_F(ModuleSummaryTest, TableOfModulesWithTheirSignatureState) {
  const KnowledgeBase base = load({demo_description(), unversioned_description()});
  std::ostringstream out;
  print_module_summary(base, out);
  EXPECT_EQ(out.str(), kSummaryHead +
                           "Herbs and Nutrients                 1.0.0 2025-03-01         38         25          8  unsigned\n"
                           "A Very Long Module Name Past Its Column        - 2025-12-12          1          2          0  unsigned\n" +
                           std::string(66, '-') + "\n" +
                           "TOTAL                                    39\n");
}

TEST_F(ModuleSummaryTest, FileAlteredAfterLoadingIsModifiedOrDamaged) {
  const KnowledgeBase base = load({demo_description()});
  const std::filesystem::path path = base.modules.at(0)->path;
  {
    // Same size, last byte flipped: the mapping stays valid while the digest no longer matches.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // Reading the byte moves the position on, so it has to be set back before writing. A file
    // stream also needs such a seek between a read and a write.
    file.seekg(-1, std::ios::end);
    const char last = static_cast<char>(file.get());
    file.seekp(-1, std::ios::end);
    // XOR with a value other than zero changes any byte, so the file is sure to differ. The stream
    // closes at the end of this block, which puts the change on disk before the summary is
    // printed.
    file.put(static_cast<char>(last ^ 0x5A));
  }
  std::ostringstream out;
  print_module_summary(base, out);
  // The counts are unchanged because they belong to the loaded module, while the signature state
  // comes from the file as it is when the summary is printed.
  EXPECT_NE(out.str().find("         38         25          8  modified or damaged\n"), std::string::npos) << out.str();
}

// A clock for the benchmark: run r of question q takes q*100 + (49 - r) + (q odd) + 0.5
// microseconds, except the first run of the last question, where the clock goes backwards.
class ScriptedClock {
 public:
  std::chrono::steady_clock::time_point operator()() {
    // The benchmark reads the clock twice for each run, so even reads start a run and odd reads
    // end it. An additional read anywhere would shift each later run, which is why the test also
    // checks the number of reads.
    const bool run_end = reads_ % 2 == 1;
    const std::size_t run = reads_ / 2;
    ++reads_;
    if (!run_end) return now_;
    const std::size_t q = run / kBenchRuns;
    const std::size_t r = run % kBenchRuns;
    // Returns without moving now_, so this one run ends before it began and the next starts from
    // an unchanged time.
    if (q == 9 && r == 0) return now_ - std::chrono::microseconds(1);
    // Counted in nanoseconds to keep the half microsecond exact. For question 1 and run 24 this is
    // (100 + 25 + 1) * 1000 + 500 = 126500 ns, or 126.5 microseconds. Run times fall as r grows,
    // so a median taken without sorting would still have to find the middle, but a maximum taken
    // from the last run would be wrong.
    now_ += std::chrono::nanoseconds((q * 100 + (49 - r) + q % 2) * 1000 + 500);
    return now_;
  }
  std::size_t reads() const { return reads_; }

 private:
  std::size_t reads_ = 0;
  std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
};

TEST(Benchmark, MediansPercentileAndFooter) {
  const KnowledgeBase empty;
  ScriptedClock clock;
  std::ostringstream out;
  // std::ref passes the clock itself. With a copy, the reads would be counted in the copy and the
  // check below would see 0.
  run_benchmark(empty, 15, out, std::ref(clock));
  EXPECT_EQ(clock.reads(), 2 * 10 * kBenchRuns);
  const std::string rule(56, '-');
  // With 50 runs the median is the sorted value at position 25, counted from 0: question 0 has 0.5
  // to 49.5 and gives 25.5. Across all 500 runs the backwards one sorts first as 0, so position
  // 250 is 449.5, printed as 450, and position 475 is 925.5, printed as 926. The longest run would
  // have been 950.5 but is the one that counts as 0, which leaves 949.5 as the maximum, printed as
  // 950.
  EXPECT_EQ(out.str(),
            "query                                        us (median)\n" + rule + "\n" +
                "Does garlic lower blood pressure?                    26\n"  // 25.5 to the even 26
                "What are the health benefits of turmeric?           127\n"  // 126.50000000000001 in microseconds
                "What causes food poisoning?                         226\n"
                "How do I store potatoes for winter?                 326\n"  // 326.5 to the even 326
                "What is vitamin C good for?                         426\n"
                "What treats a bee sting?                            526\n"
                "How do I build a solar dehydrator?                  626\n"
                "What plants repel mosquitoes?                       726\n"
                "Is honey good for wounds?                           826\n"
                "What are the symptoms of dehydration?               926\n" +  // the backwards run counts as 0
                rule + "\n" +
                "median                                              450\n"
                "p95                                                 926\n"
                "max                                                 950\n"
                "\n(in-process, 50 reps per query, limit 15)\n");
}

class IndexedBenchmark : public KnowledgeBaseTest {};

// With search indexes the table gains a last line: the share of the timed runs that keyword
// search took, which cannot exceed the whole.
TEST_F(IndexedBenchmark, EndsWithTheKeywordSearchShare) {
  writer::ModuleDescription demo = demo_description();
  demo.index_facts = true;
  KnowledgeBase base = load({demo});
  auto indexes = open_module_search_indexes(base);
  ASSERT_TRUE(indexes.has_value()) << indexes.error().message;
  // The indexes are opened from the base before it is moved, and the result replaces it. The
  // benchmark then runs on a base with its indexes attached.
  base = attach_search_indexes(std::move(base), std::move(*indexes));
  std::ostringstream out;
  run_benchmark(base, 15, out);
  const std::string text = out.str();
  const std::string footer = "\n(in-process, 50 reps per query, limit 15)\n(keyword search: ";
  const std::size_t at = text.find(footer);
  ASSERT_NE(at, std::string::npos) << text;
  const std::string tail = text.substr(at + footer.size());
  ASSERT_TRUE(tail.ends_with("% of the time)\n")) << tail;
  // stoi reads the leading digits and stops at the percent sign. This test uses the real clock, so
  // it can check the range of the share but not its value.
  const int percent = std::stoi(tail);
  EXPECT_GE(percent, 0);
  EXPECT_LE(percent, 100);
}

TEST(RelatedChoice, DigitsAfterAtMostOnePlusWithin64Bits) {
  struct Case {
    std::string_view line;
    std::optional<std::uint64_t> expected;
  };
  // The largest accepted number is 2 to the power 64 minus 1, and one more is refused, not wrapped
  // round. Spaces are not among the cases; the prompt test covers a number typed with spaces
  // around it.
  const Case cases[] = {
      {"2", 2},
      {"+3", 3},
      {"0", 0},
      {"007", 7},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", std::nullopt},
      {"-3", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"++3", std::nullopt},
      {"3a", std::nullopt},
      {"", std::nullopt},
      {"\xd9\xa3", std::nullopt},  // a non-ASCII digit
  };
  for (const Case& c : cases) EXPECT_EQ(parse_related_choice(c.line), c.expected) << c.line;
}

const std::string kBanner =
    "Qelmarin\n"
    "Type a question, or 'quit' to exit.\n"
    "After an answer, type a number to ask one of the related questions.\n\n";

class PromptTest : public KnowledgeBaseTest {
 protected:
  void SetUp() override {
    KnowledgeBaseTest::SetUp();
    base_ = load({demo_description()});
  }
  KnowledgeBase base_;
  // Present but empty, which is enough to turn colour off and keeps codes out of the compared
  // text, even if FORCE_COLOR is set where the tests run.
  ScopedEnvironment no_color_{"NO_COLOR", ""};
};

TEST_F(PromptTest, WholeSessionsWithoutAnAnswer) {
  struct Case {
    std::string input;
    std::string out;
    std::string err;
  };
  // Typed lines are not echoed into the captured output, so three blank lines show as prompts one
  // after another. The end of the input closes the session just like quit. No answer has been
  // given yet, so any number finds an empty list, and the message shows the parsed value: +7
  // becomes [7]. QUIT, -3 and a number beyond 64 bits are neither commands nor choices and are
  // asked as questions. Invalid UTF-8 ends the session, so the quit after it gets no prompt.
  const Case cases[] = {
      {"", kBanner + "> bye.\n", ""},
      {"quit\n", kBanner + "> bye.\n", ""},
      {"  exit  \n", kBanner + "> bye.\n", ""},
      {"q", kBanner + "> bye.\n", ""},  // a last line without a line feed still counts
      {"\n   \n\t\nquit\n", kBanner + "> > > > bye.\n", ""},
      {"5\n", kBanner + "> No related question [5]. Ask a question instead.\n\n> bye.\n", ""},
      {" 0 \n+7\nq\n",
       kBanner + "> No related question [0]. Ask a question instead.\n\n> No related question [7]. Ask a question "
                 "instead.\n\n> bye.\n",
       ""},
      {"QUIT\n-3\n18446744073709551616\n",
       kBanner + "> No results for: QUIT\n> No results for: -3\n> No results for: 18446744073709551616\n> bye.\n", ""},
      {"\xff\xfe\nquit\n", kBanner + "> bye.\n", "input error: stream did not contain valid UTF-8\n"},
  };
  for (const Case& c : cases) {
    CapturedTerminal captured(c.input);
    run_interactive_prompt(base_, TerminalOptions{}, captured.terminal());
    EXPECT_EQ(captured.out.str(), c.out) << c.input;
    EXPECT_EQ(captured.err.str(), c.err) << c.input;
  }
}

TEST_F(PromptTest, NumberAsksARelatedQuestionOfTheLatestAnswer) {
  // Spaces around a number are ignored, so " 2 " asks the second related question and its answer
  // brings a new list. 9 is beyond that list but leaves it in place, so +1 still picks its first
  // entry. The question without results empties the list, and the 1 after it finds nothing.
  CapturedTerminal captured("What does ginger do?\n 2 \n9\n+1\nzzzz qqq\n1\nquit\n");
  run_interactive_prompt(base_, TerminalOptions{.limit = 15, .web_port = 9001}, captured.terminal());
  const std::string out = captured.out.str();
  const std::vector<std::string> in_order = {
      kBanner + "> \n6 result(s) for: What does ginger do?\n\n",
      "  [2] What is the relationship between ginger and herb?\n",
      "  http://127.0.0.1:9001/\n",
      "> \n> What is the relationship between ginger and herb?\n\n",
      "result(s) for: What is the relationship between ginger and herb?\n\n",
      "  [1] ",
      "> No related question [9]. Ask a question instead.\n\n",
      "> \n> What is the relationship between ginger and ",  // +1 of the second answer's list
      "> No results for: zzzz qqq\n",
      "> No related question [1]. Ask a question instead.\n\n",  // the failed answer emptied the list
      "> bye.\n",
  };
  std::size_t at = 0;
  for (const std::string& part : in_order) {
    const std::size_t found = out.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing after " << at << ":\n" << part << "\n--- in ---\n" << out;
    at = found + part.size();
  }
  EXPECT_EQ(at, out.size());
  // Three answers were printed: the typed question and the two chosen by number. The refused
  // numbers and the question without results print no map.
  EXPECT_EQ(count_of(out, "--- concept map ---"), 3u);
}

TEST_F(PromptTest, OneQuestionModeAnswersTheTextAsGiven) {
  CapturedTerminal captured;
  // The leading spaces stay in the heading, no banner or prompt comes first, and the limit of 2
  // cuts the 6 results that the same question gives with a limit of 15.
  answer_one_question(base_, "  What does ginger do?", TerminalOptions{.limit = 2, .web_port = 8123},
                      captured.terminal());
  const std::string out = captured.out.str();
  EXPECT_TRUE(out.starts_with("\n2 result(s) for:   What does ginger do?\n\n")) << out;
  EXPECT_TRUE(out.ends_with("  http://127.0.0.1:8123/\n"
                            "  (works while Tolvaran is running with its web page: start it without --query)\n\n"));
}

}  // namespace
}  // namespace tolvaran::testing
