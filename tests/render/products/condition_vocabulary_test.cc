/*
 * Pins down the list of condition names and the matcher that looks for them in free text. The
 * names are held to the form that text takes once the matcher has folded it: lower-case words and
 * digits with single spaces. Abbreviations are a separate, case-sensitive set that is tried before
 * the names. The last test applies the matching to a question together with the sections of its
 * answer.
 */
#include "src/render/condition_vocabulary.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tolvaran {
namespace {

TEST(ConditionVocabulary, HoldsDistinctLowerCaseNamesOfUpToFourWords) {
  const auto names = condition_names();
  // The count and the first and last names are pinned, so a change to the size or the ends of the
  // list must be made here too.
  EXPECT_EQ(names.size(), 345u);
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(names.front(), "cancer");
  EXPECT_EQ(names.back(), "spina bifida");
  for (std::string_view name : names) {
    ASSERT_FALSE(name.empty());
    EXPECT_NE(name.front(), ' ') << name;
    EXPECT_NE(name.back(), ' ') << name;
    EXPECT_EQ(name.find("  "), std::string_view::npos) << name;
    EXPECT_LE(std::count(name.begin(), name.end(), ' '), 3) << name;
    for (char c : name) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ') << name;
    EXPECT_EQ(match_conditions(name), name);  // every entry finds itself
  }
  EXPECT_EQ(kConditionAbbreviations.size(), 9u);
  for (std::string_view abbreviation : kConditionAbbreviations) {
    EXPECT_EQ(match_conditions(abbreviation), abbreviation);
    std::string lower(abbreviation);
    // This shift is right only for A to Z; an abbreviation with a digit or a space would come out
    // wrong.
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    // A lower-case twin among the names would undo the case rule: "5 ms delay" and "add turmeric"
    // must find nothing, but would match if "ms" or "add" were names.
    EXPECT_EQ(std::count(names.begin(), names.end(), lower), 0) << lower;
  }
}

TEST(MatchConditions, FindsWholeWordsAfterFoldingApostrophesAndPlurals) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> found;
  };
  // A possessive ending is dropped, so "Crohn's disease" is looked up as "crohn disease", while a
  // hyphen or full stop separates words, as in "covid 19" and "h pylori". Among the names the
  // earliest start wins, then the longest name: "rheumatoid arthritis" is found whole, but
  // "arthritis, rheumatoid" gives "arthritis". The result is the entry and not the text as
  // written, so "allergies" gives "allergy".
  const Case cases[] = {
      {"I was diagnosed with MS last year", "MS"},
      {"5 ms delay", std::nullopt},
      {"Ms Smith", std::nullopt},
      {"Crohn's disease", "crohn disease"},
      {"Crohn\u2019s disease", "crohn disease"},
      {"Crohn`s disease", "crohn disease"},
      {"Alzheimer's", "alzheimer"},
      {"Hodgkin's lymphoma", "hodgkin lymphoma"},
      {"COVID-19 symptoms", "covid 19"},
      {"H. pylori", "h pylori"},
      {"kidney stones", "kidney stone"},
      {"allergies", "allergy"},
      {"migraines", "migraine"},
      {"ulcers", "ulcer"},
      {"Chronic obstructive pulmonary disease", "chronic obstructive pulmonary disease"},
      {"congestive heart failure", "congestive heart failure"},
      {"deep vein thrombosis", "deep vein thrombosis"},
      {"heart", std::nullopt},
      {"heart attacks", "heart attack"},
      {"ADD and diabetes", "ADD"},  // abbreviations first, wherever they are
      {"diabetes and ADD", "ADD"},
      {"add turmeric", std::nullopt},
      {"", std::nullopt},
      {"?!, -- ...", std::nullopt},
      {"UTIs", "uti"},  // 4 bytes: the s variant is tried
      {"ibs", "ibs"},
      {"ibds", "ibd"},
      {"ibs ibds", "ibs"},     // the earlier start wins
      {"Hashimoto's disease", "hashimoto disease"},
      {"Hashimotos", "hashimotos"},
      {"don't panic disorder", "panic disorder"},
      {"acnes", "acne"},       // "es" variant fails, "s" variant finds it
      {"cold sores", "cold sore"},
      {"It's asthma's fault", "asthma"},
      {"asthma's", "asthma"},
      {"asthma'sx", std::nullopt},  // the s belongs to a longer word: "asthmasx"
      {"high blood-pressure", "high blood pressure"},
      {"STROKE", "stroke"},
      {"Parkinsons Disease", "parkinsons disease"},
      {"rheumatoid arthritis", "rheumatoid arthritis"},  // longest at the first start
      {"arthritis, rheumatoid", "arthritis"},
      {"flu\u00A0shots", "flu"},
      {"gut flora", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(match_conditions(c.text), c.found) << c.text;
}

TEST(AnswerNamesCondition, LooksAtTheQuestionThenHeadingsThenSentences) {
  const SummarySection plain{"Turmeric", {{"A root used in cooking.", {}}}};
  const SummarySection sentence{"Uses", {{"Some take it for gout.", {}}}};
  // This section has no sentences, so its match below can come from nowhere but the heading. In
  // the same way, plain gives no match by itself, which leaves the gout sentence as the cause when
  // the two are passed together.
  const SummarySection heading{"Turmeric and arthritis", {}};
  EXPECT_TRUE(answer_names_condition("does turmeric help with asthma?", {}));
  EXPECT_FALSE(answer_names_condition("what is turmeric?", std::vector{plain}));
  EXPECT_TRUE(answer_names_condition("what is turmeric?", std::vector{plain, sentence}));
  EXPECT_TRUE(answer_names_condition("what is turmeric?", std::vector{heading}));
}

}  // namespace
}  // namespace tolvaran
