/*
 * Checks the exact plain text made from an answer. In the first half, facts are laid out into
 * headed sections under a reading of the question and then rendered, so the expectations cover
 * sorting, folding and numbering at once. The second half prints summary sections, each with its
 * sentences run together and a list of distinct sources that is cut at a limit the caller passes.
 */
#include "src/render/text_rendering.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "src/answer/facts/relation_families.h"

namespace tolvaran {
namespace {

// With this reading the text opens with a count of statements and sources; the other two readings
// used below give no such line.
AnswerReading yes_no_reading() {
  AnswerReading reading;
  reading.yes_no = true;
  reading.verdict.kind = VerdictKind::kEvidence;
  return reading;
}

AnswerReading amount_reading() {
  AnswerReading reading;
  reading.asks_amount = true;
  return reading;
}

// Fills the fields first and derives says_otherwise last. That step reads f.relation and not the
// parameter, which has been moved from by then.
CitedFact cited_fact(std::string statement, std::string subject, std::string relation, std::string object,
                std::vector<CitedSource> sources) {
  CitedFact f;
  f.statement = std::move(statement);
  f.subject = std::move(subject);
  f.relation = std::move(relation);
  f.object = std::move(object);
  f.sources = std::move(sources);
  f.says_otherwise = is_contrary_evidence_relation(f.relation);  // as the answer judges it
  return f;
}

TEST(RenderText, OneExactTextPerKindOfQuestion) {
  const CitedSource a{"A", "https://a"}, b{"B", "https://b"}, c{"C", ""};
  struct Case {
    std::string_view question;
    AnswerReading reading;
    std::string_view topic;
    std::vector<CitedFact> facts;
    std::string_view text;
  };
  // The bracketed numbers are fact positions plus one, so facts 0 and 3, folded into one turmeric
  // line, print as [1][4]. NO_EFFECT_ON sends a fact to "What says otherwise", and an empty
  // relation puts "Turmeric is yellow" under "Also noted". In the amount question both statements
  // with an IU figure go under "Amounts", even the one with no relation. The two TYPE_OF
  // statements about iron stay on separate lines, because "is" does not fit a plural subject.
  const Case cases[] = {
      {"Does turmeric reduce inflammation?", yes_no_reading(), "turmeric",
       {cited_fact("Turmeric reduces inflammation.", "Turmeric", "DECREASES", "inflammation", {a}),
        cited_fact("Turmeric is yellow", "Turmeric", "", "yellow", {c}),
        cited_fact("Turmeric does not cure arthritis.", "Turmeric", "NO_EFFECT_ON", "arthritis", {b}),
        cited_fact("Turmeric reduces swelling", "Turmeric", "DECREASES", "swelling", {a})},
       "4 statements from 3 sources address this question. 1 of them says otherwise or reports no effect.\n"
       "\n"
       "What it does\n"
       "- Turmeric reduces inflammation and swelling. [1][4]\n"
       "\n"
       "What says otherwise\n"
       "- Turmeric does not cure arthritis. [3]\n"
       "\n"
       "Also noted\n"
       "- Turmeric is yellow. [2]"},
      {"How much vitamin D per day?", amount_reading(), "vitamin D",
       {cited_fact("Adults need 600 IU daily", "Adults", "REQUIRES", "600 IU daily", {a}),
        cited_fact("Vitamin D supports bone health.", "Vitamin D", "SUPPORTS", "bone health", {a}),
        cited_fact("Take 400 IU for infants.", "", "", "infants", {b}),
        cited_fact("Vitamin D supports immune function.", "Vitamin D", "SUPPORTS", "immune function", {b})},
       "Amounts\n"
       "- Adults need 600 IU daily. [1]\n"
       "- Take 400 IU for infants. [3]\n"
       "\n"
       "What it does\n"
       "- Vitamin D supports bone health and immune function. [2][4]"},
      {"What is iron?", {}, "iron",
       {cited_fact("Iron is a mineral.", "Iron", "IS_A", "mineral", {a}),
        cited_fact("Ferrous sulfate is a form of iron.", "Ferrous sulfate", "TYPE_OF", "iron", {a}),
        cited_fact("Spinach contains iron.", "Spinach", "CONTAINS", "iron", {b}),
        cited_fact("Iron is a nutrient.", "Iron", "IS_A", "nutrient", {b}),
        cited_fact("Ferrous gluconate is a form of iron.", "Ferrous gluconate", "TYPE_OF", "iron", {c})},
       "What it is\n"
       "- Iron is a mineral and nutrient. [1][4]\n"
       "\n"
       "Examples and kinds\n"
       "- Ferrous sulfate is a form of iron. [2]\n"
       "- Ferrous gluconate is a form of iron. [5]\n"
       "\n"
       "Where it is found\n"
       "- Spinach contains iron. [3]"},
  };
  for (const Case& c : cases) EXPECT_EQ(render_text(layout_answer(c.topic, c.facts, c.reading)), c.text) << c.question;
}

TEST(RenderText, TrimsOnlyTheTrailingWhiteSpace) {
  EXPECT_EQ(render_text(AnswerLayout{}), "");
  EXPECT_EQ(render_text(AnswerLayout{.sections = {}, .summary = std::string("Two statements.")}), "Two statements.");
  EXPECT_EQ(render_text(AnswerLayout{.sections = {}, .summary = std::string()}), "");

  // The em space after "Tea is old." is white space but stands before a citation, so it must
  // survive the trim of the end. Positions {9, 2} print as [10][3]: they keep the given order and
  // are not sorted.
  AnswerLayout layout;
  layout.summary = "2 statements from 1 source address this question. None of them says otherwise.";
  layout.sections = {{"What it does", {{"Turmeric eases joint pain.", {0, 1}}}},
                     {"Also noted", {{"Tea is old.\u2003", {4}}, {"Tea is hot.", {9, 2}}}}};
  EXPECT_EQ(render_text(layout),
            "2 statements from 1 source address this question. None of them says otherwise.\n\n"
            "What it does\n- Turmeric eases joint pain. [1][2]\n\n"
            "Also noted\n- Tea is old.\u2003 [5]\n- Tea is hot. [10][3]");
}

SummarySection section(std::string heading, std::vector<SummarySentence> sentences) {
  return SummarySection{std::move(heading), std::move(sentences)};
}

TEST(FormatSources, ListsDistinctSourcesPerSection) {
  // The sentences of the first section name six sources and the list has five, in order of first
  // mention. Two mentions count as one when title and address both match exactly, so a change of
  // case in either makes a new entry. An empty title prints as "(untitled document)" and an empty
  // address leaves out the dashes. Sections without sources still print, with no source list.
  const std::vector<SummarySection> sections = {
      section("Turmeric", {{"Turmeric is a spice.", {{"Spices", "https://s"}, {"", ""}}},
                           {"It is yellow.", {{"Spices", "https://s"}, {"", "https://u"}, {"Spices", "https://S"}}},
                           {"It is old.", {{"spices", "https://s"}}}}),
      section("Empty", {}),
      section("No sources", {{"One.", {}}, {"Two.", {}}}),
  };
  EXPECT_EQ(format_sources(sections, kTerminalSourceLimit),
            "Turmeric\n"
            "Turmeric is a spice. It is yellow. It is old.\n"
            "Sources for this summary (5):\n"
            "  - Spices -- https://s\n"
            "  - (untitled document)\n"
            "  - (untitled document) -- https://u\n"
            "  - Spices -- https://S\n"
            "  - spices -- https://s\n"
            "\n"
            "Empty\n"
            "\n"
            "\n"
            "No sources\n"
            "One. Two.\n"
            "\n");
  EXPECT_EQ(format_sources({}, kTerminalSourceLimit), "");
}

TEST(FormatSources, CutsTheListAtTheCallersLimit) {
  EXPECT_EQ(kTerminalSourceLimit, 8u);
  EXPECT_EQ(kChatSourceLimit, 15u);
  EXPECT_EQ(kSavedAnswerSourceLimit, 200u);

  // The titles T1, T2 and so on all differ, so no source is dropped as a repeat and count is the
  // number that the text must report.
  const auto with_sources = [](int count) {
    SummarySentence sentence{"S.", {}};
    for (int i = 1; i <= count; ++i) sentence.sources.push_back({std::string("T").append(std::to_string(i)), ""});
    return std::vector<SummarySection>{section("H", {sentence})};
  };
  // Gives an empty string when to is below from; the case with limit 0 relies on this through
  // entries(1, 0).
  const auto entries = [](int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += "  - T" + std::to_string(i) + "\n";
    return text;
  };
  struct Case {
    int sources;
    std::uint64_t limit;
    int listed;
    std::string cut_off;
  };
  // Each named limit is tried at its exact size, where no closing line appears, and above it: 230
  // sources under a limit of 200 list 200 and end with "and 30 more", while the heading still
  // gives the full 230.
  const Case cases[] = {
      {9, kTerminalSourceLimit, 8, "  - and 1 more\n"},
      {8, kTerminalSourceLimit, 8, ""},
      {9, 0, 0, "  - and 9 more\n"},
      {16, kChatSourceLimit, 15, "  - and 1 more\n"},
      {15, kChatSourceLimit, 15, ""},
      {230, kSavedAnswerSourceLimit, 200, "  - and 30 more\n"},
      {200, kSavedAnswerSourceLimit, 200, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_sources(with_sources(c.sources), c.limit),
              "H\nS.\nSources for this summary (" + std::to_string(c.sources) + "):\n" + entries(1, c.listed) +
                  c.cut_off + "\n")
        << c.sources << " sources, limit " << c.limit;
  }
}

}  // namespace
}  // namespace tolvaran
