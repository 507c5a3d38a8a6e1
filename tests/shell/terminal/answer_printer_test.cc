/*
 * Runs print_answer on small knowledge bases with a terminal made of string streams, and checks
 * the text it writes and the related questions it returns. The bar and its label are also tested
 * alone, against the same helpers that build the expected lines of the larger tests. The fixture
 * loads the demo module and removes both colour variables, so plain text is the starting point.
 * Tests that need other facts, sources or titles describe a module of their own and load it
 * through the same fixture.
 */
#include "src/shell/answer_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/terminal/terminal_fixture.h"

namespace tolvaran::testing {
namespace {

// A full bar. Its 48 characters are the same width that bar() fills up to, so the two have to
// change together.
const std::string kFull(48, '#');

// filled must not exceed 48: the subtraction is unsigned and would wrap round to a huge length.
std::string bar(std::size_t filled) { return std::string(filled, '#') + std::string(48 - filled, '-'); }

TEST(EvidenceBar, SharesOfTheBestEvidence) {
  struct Case {
    std::uint64_t evidence;
    std::uint64_t reference;
    std::size_t filled;
    std::string colour;
  };
  // The filled part is the share of the reference times 48, rounded: 1 of 3 gives 16 and 1 of 6
  // gives 8. The colour follows the share and not the length, and here it changes between 1/6 and
  // 1/3 and again between 1/2 and 2/3. A reference of 0 is treated as 1, which avoids a division
  // by zero; 4 of 0 then becomes 4 of 1 and is capped at the full bar.
  const Case cases[] = {
      {3, 6, 24, "93"},  // 0.5
      {1, 3, 16, "93"},  // 0.3333 >= 0.33
      {2, 3, 32, "92"},  // 0.6667
      {6, 6, 48, "92"},
      {1, 6, 8, "97"},
      {1, 96, 1, "97"},  // 0.5 of one character rounds away from zero
      {0, 5, 0, "97"},
      {7, 1, 48, "92"},  // capped at the whole bar
      {4, 0, 48, "92"},  // a zero reference counts as 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(evidence_bar(c.evidence, c.reference, false), bar(c.filled)) << c.evidence << "/" << c.reference;
    // Colour wraps the bar without changing it: the same 48 characters stand between the colour
    // code and the reset.
    EXPECT_EQ(evidence_bar(c.evidence, c.reference, true), "\x1b[" + c.colour + "m" + bar(c.filled) + "\x1b[0m")
        << c.evidence << "/" << c.reference;
  }
}

// A count of 0 or 1 sources leaves the label bare, so the bracket appears just when there is more
// than one source to speak of.
TEST(EvidenceLabel, NamesSourcesFromTwoOn) {
  EXPECT_EQ(evidence_label(5, 1), "5x");
  EXPECT_EQ(evidence_label(5, 0), "5x");
  EXPECT_EQ(evidence_label(2, 2), "2x (2 sources)");
  EXPECT_EQ(evidence_label(6, 6), "6x (6 sources)");
}

class AnswerPrinterTest : public KnowledgeBaseTest {
 protected:
  void SetUp() override {
    // The base class is set up first because load belongs to it.
    KnowledgeBaseTest::SetUp();
    base_ = load({demo_description()});
  }
  KnowledgeBase base_;
  // Both variables are removed before SetUp runs and put back when the fixture is destroyed, so
  // the environment of whoever runs the tests cannot add colour codes to the expected text.
  ScopedEnvironment no_color_{"NO_COLOR", std::nullopt};
  ScopedEnvironment force_color_{"FORCE_COLOR", std::nullopt};
};

TEST_F(AnswerPrinterTest, MatchedAnswerPrintsEverySectionInOrder) {
  CapturedTerminal captured;
  const std::vector<std::string> related = print_answer(base_, "What does ginger do?", 15, 9123, captured.terminal());
  const std::string out = captured.out.str();
  EXPECT_EQ(captured.err.str(), "");

  EXPECT_TRUE(out.starts_with("\n6 result(s) for: What does ginger do?\n\n--- summary ---\n\nWhat ginger does\n")) << out;
  // The parts must appear in this order, with other text allowed between them. The strongest fact
  // has evidence 6 and sets the reference for the bars, so 1x fills 8 of 48 characters and 3x
  // fills 24. The second fact has no url line. The port in the address is the 9123 passed to
  // print_answer.
  const std::vector<std::string> in_order = {
      "Sources for this summary (3):\n",
      "\n\nWhat it does\n- Ginger may ease nausea and vomiting in early pregnancy. [1]\n",
      "\n\n--- supporting facts (numbers match the [n] citations above) ---\n\n",
      "1. Ginger may ease nausea and vomiting in early pregnancy.\n"
      "   source: Ginger for Nausea and Vomiting: A Review of Clinical Trials\n"
      "   url: https://example.org/reviews/ginger-nausea\n"
      "   " + kFull + "  6x\n\n"
      "2. Ginger is a flowering plant whose root is used as a spice and a herbal remedy.\n"
      "   source: Herbal Reference Handbook, chapter 4\n"
      "   " + bar(8) + "  1x\n\n",
      "   " + bar(24) + "  3x\n\n",
      "--- related questions (type a number to ask) ---\n\n"
      "  [1] What is the relationship between ginger and nausea?\n"
      "  [2] What is the relationship between ginger and herb?\n"
      "  [3] What is the relationship between ginger and indigestion?\n"
      "  [4] What is the relationship between ginger and inflammation?\n"
      "  [5] What is the relationship between ginger and warfarin?\n\n"
      "--- concept map ---\n\n"
      "  http://127.0.0.1:9123/\n"
      "  (works while Tolvaran is running with its web page: start it without --query)\n\n",
  };
  std::size_t at = 0;
  for (const std::string& part : in_order) {
    // Each search starts where the last part ended, so a part that appears too early is not
    // accepted.
    const std::size_t found = out.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing after " << at << ":\n" << part << "\n--- in ---\n" << out;
    at = found + part.size();
  }
  // The last part has to end the output; nothing may follow the concept map.
  EXPECT_EQ(at, out.size());
  // The returned list has the order of the printed numbers, which lets a caller turn a typed
  // number into a question by its position.
  EXPECT_EQ(related, (std::vector<std::string>{"What is the relationship between ginger and nausea?",
                                               "What is the relationship between ginger and herb?",
                                               "What is the relationship between ginger and indigestion?",
                                               "What is the relationship between ginger and inflammation?",
                                               "What is the relationship between ginger and warfarin?"}));
}

TEST_F(AnswerPrinterTest, NothingFoundPrintsOneLine) {
  CapturedTerminal captured;
  EXPECT_TRUE(print_answer(base_, "  zzzz qqq", 15, 8080, captured.terminal()).empty());
  // The question is repeated as it was typed. Its two leading spaces follow the one after the
  // colon, which makes three.
  EXPECT_EQ(captured.out.str(), "No results for:   zzzz qqq\n");
  EXPECT_EQ(captured.err.str(), "");
}

TEST_F(AnswerPrinterTest, ColourFollowsNoColorForceColorAndTheConsole) {
  struct Case {
    std::optional<std::string> no_color;
    std::optional<std::string> force_color;
    bool console;
    bool coloured;
  };
  // NO_COLOR wins even when it is empty and the output is a console. FORCE_COLOR works by being
  // present, so "0" turns colour on for output that is not a console. With neither set, the
  // console decides.
  const Case cases[] = {
      {"", "1", true, false},
      {std::nullopt, "0", false, true},
      {std::nullopt, std::nullopt, false, false},
      {std::nullopt, std::nullopt, true, true},
  };
  for (const Case& c : cases) {
    // These two cover the fixture's own settings for one round of the loop. Their destructors
    // remove the variables again before the next case.
    const ScopedEnvironment no_color("NO_COLOR", c.no_color);
    const ScopedEnvironment force_color("FORCE_COLOR", c.force_color);
    CapturedTerminal captured("", c.console);
    (void)print_answer(base_, "What does ginger do?", 15, 8080, captured.terminal());
    const std::string out = captured.out.str();
    if (c.coloured) {
      EXPECT_NE(out.find("   \x1b[92m" + kFull + "\x1b[0m  6x\n"), std::string::npos) << out;
      EXPECT_NE(out.find("   \x1b[93m" + bar(24) + "\x1b[0m  3x\n"), std::string::npos) << out;
      EXPECT_NE(out.find("   \x1b[97m" + bar(8) + "\x1b[0m  1x\n"), std::string::npos) << out;
      // Each bar has one opening code and one reset, so six bars give twelve. A coloured label or
      // heading would raise the count.
      EXPECT_EQ(count_of(out, "\x1b["), 2 * 6u) << "only the six bars are coloured";
    } else {
      EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    }
  }
}

// A module whose texts carry control characters and overlong source titles and addresses.
writer::ModuleDescription awkward_description(std::string title, std::string locator) {
  writer::ModuleDescription description = module_description("awkward", {"ginger", "nausea"});
  description.relations = {{"TREATS_CONDITION", {"treats"}}};
  description.sources = {{std::move(title), std::move(locator)}};
  // The statement hides an escape character and a bell between ordinary letters. source is a
  // position in the list above, so 0 means its single entry.
  description.facts = {{.subject = "ginger",
                 .relation = "TREATS_CONDITION",
                 .object = "nausea",
                 .evidence = 1,
                 .source = 0,
                 .statement = "Ginger \x1b[31mtreats\x07 nausea."}};
  return description;
}

TEST_F(AnswerPrinterTest, CountsSourcesNotEvidence) {
  writer::ModuleDescription description = module_description("counts", {"ginger", "nausea", "indigestion"});
  description.relations = {{"TREATS_CONDITION", {"treats"}}};
  description.sources = {{"Review A", ""}, {"Review B", ""}};
  const auto treats = [](std::string object, std::uint8_t evidence, std::uint32_t source, std::string statement) {
    return writer::FactDescription{.subject = "ginger",
                                   .relation = "TREATS_CONDITION",
                                   .object = std::move(object),
                                   .evidence = evidence,
                                   .source = source,
                                   .statement = std::move(statement)};
  };
  // The two indigestion statements have the same subject, relation and object but different
  // sources, so they print as one result with evidence 2 + 2 = 4. That becomes the reference, and
  // nausea with 3 fills 3/4 of 48, which is 36. Its label names no sources, since its 3 comes from
  // a single one.
  description.facts = {treats("nausea", 3, 0, "Ginger eases nausea."),
                       treats("indigestion", 2, 0, "Ginger soothes indigestion."),
                       treats("indigestion", 2, 1, "Ginger soothes indigestion in adults.")};
  const KnowledgeBase base = load({description});
  CapturedTerminal captured;
  (void)print_answer(base, "What does ginger treat?", 15, 8080, captured.terminal());
  const std::string out = captured.out.str();
  // One source with evidence 3; two sources with evidence 2 each.
  EXPECT_NE(out.find("   " + bar(36) + "  3x\n"), std::string::npos) << out;
  EXPECT_NE(out.find("   " + kFull + "  4x (2 sources)\n"), std::string::npos) << out;
}

TEST_F(AnswerPrinterTest, CutsLongSourcesByCharactersAndStripsControlCharacters) {
  struct Case {
    std::string title;
    std::string locator;
    std::string title_line;
    std::string url_line;
  };
  // 120 characters but 240 bytes, so a limit counted in bytes would cut this title.
  const std::string e120 = [] {
    std::string s;
    for (int i = 0; i < 120; ++i) s += "\u00e9";
    return s;
  }();
  const Case cases[] = {
      {std::string(121, 't'), "https://x.org/" + std::string(147, 'u'),
       "   source: " + std::string(120, 't') + "...\n", "   url: https://x.org/" + std::string(146, 'u') + "...\n"},
      {std::string(120, 't'), "https://x.org/" + std::string(146, 'u'), "   source: " + std::string(120, 't') + "\n",
       "   url: https://x.org/" + std::string(146, 'u') + "\n"},
      {e120, "", "   source: " + e120 + "\n", ""},
  };
  for (const Case& c : cases) {
    const KnowledgeBase base = load({awkward_description(c.title, c.locator)});
    CapturedTerminal captured;
    (void)print_answer(base, "What does ginger treat?", 15, 8080, captured.terminal());
    const std::string out = captured.out.str();
    // Just the control characters go: the escape and the bell vanish, while the printable [31m
    // behind the escape stays as harmless-looking text. The bar is full because a lone fact is its
    // own reference.
    const std::string block = "1. Ginger [31mtreats nausea.\n" + c.title_line + c.url_line + "   " + kFull + "  1x\n\n";
    EXPECT_NE(out.find(block), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_EQ(out.find('\x07'), std::string::npos);
  }
}

}  // namespace
}  // namespace tolvaran::testing
