/*
 * Checks how supporting facts that restate one claim are merged into a single cited fact, and how
 * the merged facts are ordered. Facts merge when they join the same two entities and their
 * statements share enough of their longer words; the best-scoring member supplies the text, while
 * sources and evidence are gathered from the whole group. The order then follows score plus a
 * capped bonus for evidence, unless a fact is marked to lead. The helpers for long words, added
 * quotes and distinct sources are also tested on their own.
 */
#include "src/render/cited_facts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace tolvaran {
namespace {

// Every fact joins the same two entities unless a test says otherwise.
SupportingFact fact(std::string statement, std::string source, float score, std::uint32_t evidence = 1,
                    std::string quote = {}) {
  SupportingFact f;
  f.statement = std::move(statement);
  f.subject = "the subject";
  f.relation = "DECREASES";
  f.object = "the object";
  // Copied and not moved, because the next line still needs the name to build the address.
  f.source = source;
  f.source_url = "https://" + source;
  f.quote = std::move(quote);
  f.score = score;
  f.evidence = evidence;
  return f;
}

std::vector<std::string> statements(const std::vector<CitedFact>& cited) {
  std::vector<std::string> out;
  for (const CitedFact& c : cited) out.push_back(c.statement);
  return out;
}

TEST(GroupCitedFacts, ThreeRestatementsMergeUnderTheBestScoringMember) {
  // The second fact has the top score, 1.5, so its texts represent the group although it is not
  // first. Its source Y is therefore listed before X, and X appears once although two members cite
  // it.
  std::vector<SupportingFact> facts = {
      fact("Turmeric reduces joint inflammation", "X", 1.2f),
      fact("Turmeric reduces inflammation of the joints.", "Y", 1.5f),
      fact("Turmeric reduces joint inflammation.", "X", 1.0f),
  };
  facts[1].subject = "The Subject";  // the same entity by name
  // A different relation name does not keep the facts apart, as the single entry below shows.
  facts[1].relation = "REDUCES";
  const std::vector<CitedFact> cited = group_cited_facts(facts);
  ASSERT_EQ(cited.size(), 1u);
  const CitedFact& entry = cited[0];
  EXPECT_EQ(entry.statement, facts[1].statement);
  EXPECT_EQ(entry.subject, facts[1].subject);
  EXPECT_EQ(entry.relation, facts[1].relation);
  EXPECT_EQ(entry.object, facts[1].object);
  EXPECT_EQ(entry.source, "Y");
  EXPECT_EQ(entry.source_url, "https://Y");
  EXPECT_EQ(entry.sources, (std::vector<CitedSource>{{"Y", "https://Y"}, {"X", "https://X"}}));
  EXPECT_EQ(entry.score, 1.5f);
  // Evidence adds up over the members, 1 + 1 + 1 = 3, while support counts the two distinct
  // titles, since no member brings more than one piece of evidence.
  EXPECT_EQ(entry.evidence, 3u);
  EXPECT_EQ(entry.support, 2u);
}

TEST(GroupCitedFacts, TheFactTheAnswerLeadsWithComesFirstWhateverItsScore) {
  // By score and evidence the first fact would win easily, 2.0 with evidence 5 against 0.5 with
  // evidence 1, so only the leads flag can bring the second one forward.
  std::vector<SupportingFact> facts = {
      fact("Garlic may lower the number of colds.", "A", 2.0f, 5),
      fact("Garlic can increase the effect of warfarin.", "B", 0.5f),
  };
  facts[1].object = "warfarin";
  facts[1].leads = true;
  EXPECT_EQ(statements(group_cited_facts(facts)),
            (std::vector<std::string>{facts[1].statement, facts[0].statement}));
}

TEST(GroupCitedFacts, OneTemplateAboutOtherEntitiesIsAnotherClaim) {
  std::vector<SupportingFact> facts = {
      fact("A killer whale is a kind of dolphin.", "WordNet", 1.0f, 1),
      fact("A dolphin is a kind of toothed whale.", "WordNet", 0.9f, 3),
      fact("A pilot whale is a kind of dolphin.", "WordNet", 0.8f, 2),
      fact("A kind of dolphin is a killer whale.", "WordNet", 0.7f, 2),
  };
  const std::pair<std::string, std::string> parties[] = {
      {"killer whale", "dolphin"}, {"dolphin", "toothed whale"}, {"pilot whale", "dolphin"}, {"dolphin", "Killer Whale"}};
  // Overwrites the shared entities from the helper. The last pair is the first one reversed and in
  // another case, so the two are the same parties, and their evidence becomes 1 + 2 = 3.
  for (std::size_t i = 0; i < facts.size(); ++i) std::tie(facts[i].subject, facts[i].object) = parties[i];
  const std::vector<CitedFact> cited = group_cited_facts(facts);
  // The inverse statement joins the same two entities and adds its evidence to the first.
  EXPECT_EQ(statements(cited), (std::vector<std::string>{"A killer whale is a kind of dolphin.",
                                                         "A dolphin is a kind of toothed whale.",
                                                         "A pilot whale is a kind of dolphin."}));
  ASSERT_EQ(cited.size(), 3u);
  EXPECT_EQ(cited[0].evidence, 3u);
  EXPECT_EQ(cited[1].evidence, 3u);
  EXPECT_EQ(cited[2].evidence, 2u);
}

TEST(CountDistinctSources, CountsSourcesNotEvidence) {
  // One source with evidence 3, restated by a second source with evidence 2, and a fact
  // without any source.
  const std::vector<CitedFact> cited = group_cited_facts(std::vector<SupportingFact>{
      fact("Garlic lowers blood pressure", "A", 1.0f, 3),
      fact("Garlic lowers blood pressure.", "B", 0.5f, 2),
      fact("Garlic lowers blood pressure in adults", "A", 0.4f, 4),
      fact("Honey soothes coughs", "A", 0.3f, 3),
      fact("Mint calms the stomach", "", 0.2f, 2),
  });
  // The first three facts merge, giving evidence 3 + 2 + 4 = 9, but they name just the sources A
  // and B. The evidence of a single source does not raise its count, as the honey fact with
  // evidence 3 shows.
  ASSERT_EQ(cited.size(), 3u);
  EXPECT_EQ(cited[0].evidence, 9u);
  EXPECT_EQ(count_distinct_sources(cited[0]), 2u);
  EXPECT_EQ(count_distinct_sources(cited[1]), 1u);
  CitedFact unsourced = cited[2];
  unsourced.sources = {{"", ""}};
  EXPECT_EQ(count_distinct_sources(unsourced), 0u);
}

TEST(GroupCitedFacts, EqualScoreKeepsTheFirstMembersTexts) {
  const std::vector<CitedFact> cited = group_cited_facts(std::vector<SupportingFact>{
      fact("Garlic lowers blood pressure", "A", 1.0f),
      fact("Garlic lowers blood pressure.", "B", 1.0f),
  });
  ASSERT_EQ(cited.size(), 1u);
  EXPECT_EQ(cited[0].statement, "Garlic lowers blood pressure");
  EXPECT_EQ(cited[0].sources, (std::vector<CitedSource>{{"A", "https://A"}, {"B", "https://B"}}));
  EXPECT_EQ(cited[0].evidence, 2u);
}

TEST(GroupCitedFacts, NegationBlanksAndWordlessStatementsStayApart) {
  // Six facts give four entries: the two blank ones are dropped, and the negated statement stays
  // separate from its positive form. "It is so" has no word of three letters or more, so there is
  // nothing to compare and even identical copies are not merged.
  const std::vector<CitedFact> cited = group_cited_facts(std::vector<SupportingFact>{
      fact("Caffeine lowers iron absorption", "A", 3.0f),
      fact("Caffeine does not lower iron absorption", "A", 2.9f),
      fact(" \t\n", "A", 2.8f),
      fact("", "A", 2.8f),
      fact("It is so", "A", 2.0f),
      fact("It is so", "A", 1.9f),
  });
  EXPECT_EQ(statements(cited), (std::vector<std::string>{"Caffeine lowers iron absorption",
                                                         "Caffeine does not lower iron absorption", "It is so",
                                                         "It is so"}));
  EXPECT_TRUE(group_cited_facts(std::vector<SupportingFact>{}).empty());
}

TEST(GroupCitedFacts, EvidenceZeroCountsAsOneAndExtraEvidenceAddsToSupport) {
  const std::vector<CitedFact> cited = group_cited_facts(std::vector<SupportingFact>{
      fact("Zinc supports immune function", "A", 1.0f, 0),
      fact("Zinc supports immune function.", "A", 1.0f, 1),
      fact("Zinc supports the immune function", "B", 1.0f, 5),
  });
  ASSERT_EQ(cited.size(), 1u);
  // The zero is taken as one, so the sum is 1 + 1 + 5 = 7.
  EXPECT_EQ(cited[0].evidence, 7u);
  EXPECT_EQ(cited[0].support, 2u + 4u);  // titles A and B, plus 5 - 1
  EXPECT_EQ(cited[0].sources.size(), 2u);
}

TEST(GroupCitedFacts, KeepsTheFirstQuoteThatAddsWords) {
  // The first quote repeats the statement and the second has just short words, so neither is kept.
  // The third has seven long words, of which only "ginger" and "nausea" are known. The fourth
  // would add words too but comes too late.
  const std::vector<CitedFact> cited = group_cited_facts(std::vector<SupportingFact>{
      fact("Ginger eases nausea", "A", 2.0f, 1, "Ginger eases nausea"),
      fact("Ginger eases nausea.", "B", 1.0f, 1, "it is so"),
      fact("Ginger eases nausea", "C", 1.0f, 1, "Ginger eased nausea in pregnant women within days"),
      fact("Ginger eases nausea", "D", 1.0f, 1, "A later quote with many other words"),
  });
  ASSERT_EQ(cited.size(), 1u);
  EXPECT_EQ(cited[0].quote, "Ginger eased nausea in pregnant women within days");
}

TEST(QuoteAddsWords, NeedsAQuarterOfNewLongWords) {
  struct Case {
    std::string_view statement, quote;
    bool adds;
  };
  // The limit itself does not qualify: with one new long word out of four, exactly a quarter, the
  // quote is rejected, while three new ones out of six are enough.
  const Case cases[] = {
      {"Ginger eases nausea", "ginger EASES nausea!", false},   // repeats the statement
      {"Ginger eases nausea", "it is so", false},               // only short words
      {"Ginger eases nausea", "", false},
      {"Ginger eases nausea", "ginger eases nausea fast", false},       // 3 of 4 known: 0.75
      {"Ginger eases nausea", "ginger eases nausea fast and well", true},  // "and" is a long word: 3 of 6
      {"It is so", "ginger works", true},                        // statement without long words
      {"Ginger eases nausea", "ginger ginger ginger works", false},  // repeats count: 3 of 4
  };
  for (const Case& c : cases) EXPECT_EQ(quote_adds_words(c.statement, c.quote), c.adds) << c.quote;
}

TEST(LongWords, LowerCasesAndDropsOnlyShortWords) {
  // The hyphen separates words as a space does, and the result keeps the order of the text. Three
  // letters are enough to stay, as "the" and "dna" show.
  EXPECT_EQ(long_words("It is THE Über-fast DNA of an ox"),
            (std::vector<std::string>{"the", "über", "fast", "dna"}));
}

TEST(GroupCitedFacts, OrdersByScorePlusCappedEvidenceBonus) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string_view label;
    std::vector<SupportingFact> facts;
    std::vector<std::string> order;
  };
  // The bonus is pinned from both sides: with evidence 7, Beta reaches about 1.486, which must
  // fall between 1.48 and 1.49. Evidence 8 and 9 both reach the cap of 0.5, so their keys are
  // equal and the raw count decides. NaN compares false with any number, so the score cannot order
  // that pair and evidence 2 goes before 1.
  const Case cases[] = {
      {"evidence 3 lifts 0.9 above 1.0",
       {fact("Alpha lowers one", "A", 1.0f, 1), fact("Beta raises two", "A", 0.9f, 3)},
       {"Beta raises two", "Alpha lowers one"}},
      {"evidence 20 adds only 0.5",
       {fact("Alpha lowers one", "A", 1.0f, 20), fact("Beta raises two", "A", 1.6f, 1)},
       {"Beta raises two", "Alpha lowers one"}},
      {"evidence 7 adds about 0.486",
       {fact("Alpha lowers one", "A", 1.48f, 1), fact("Beta raises two", "A", 1.0f, 7),
        fact("Gamma fixes three", "A", 1.49f, 1)},
       {"Gamma fixes three", "Beta raises two", "Alpha lowers one"}},
      {"equal keys: more evidence first",
       {fact("Alpha lowers one", "A", 1.0f, 8), fact("Beta raises two", "A", 1.0f, 9)},
       {"Beta raises two", "Alpha lowers one"}},
      {"equal keys and evidence: creation order",
       {fact("Alpha lowers one", "A", 1.0f, 2), fact("Beta raises two", "A", 1.0f, 2)},
       {"Alpha lowers one", "Beta raises two"}},
      {"NaN compares by evidence",
       {fact("Alpha lowers one", "A", nan, 1), fact("Beta raises two", "A", 0.1f, 2)},
       {"Beta raises two", "Alpha lowers one"}},
  };
  for (const Case& c : cases) EXPECT_EQ(statements(group_cited_facts(c.facts)), c.order) << c.label;
}

TEST(GroupCitedFacts, LongListsKeepTheSameStableOrder) {
  std::vector<SupportingFact> facts;
  // Three scores over 45 facts leave 15 ties at each score. Common libraries sort short ranges by
  // insertion, which keeps ties in order, so a longer list is needed to expose an unstable sort.
  for (int i = 0; i < 45; ++i) {
    // The number is part of both names, so two statements share just the word "lowers" and do not
    // merge, although the helper gives them the same entities.
    facts.push_back(fact("Item" + std::to_string(i) + " lowers Value" + std::to_string(i), "A",
                         static_cast<float>(i % 3)));
  }
  const std::vector<CitedFact> cited = group_cited_facts(facts);
  ASSERT_EQ(cited.size(), facts.size());
  std::vector<std::string> expected;
  // Builds the expected order without sorting: score 2 first, then 1, then 0, and within a score
  // by rising index, which is the order of creation.
  for (int score = 2; score >= 0; --score) {
    for (int i = 0; i < 45; ++i) {
      if (i % 3 == score) expected.push_back(facts[static_cast<std::size_t>(i)].statement);
    }
  }
  EXPECT_EQ(statements(cited), expected);
}

}  // namespace
}  // namespace tolvaran
