// The sense penalty: facts of a word's senses in the order of use, the sense the word names
// first, facts about other words last, and nothing where a module knows no sense of the word or
// the question asks about more than one word.
#include "src/answer/scoring/sense_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tolvaran::testing {
namespace {

QuestionPhrase asked_word(std::string word, std::uint64_t position) {
  return QuestionPhrase{
      .words = {std::move(word)}, .alternatives = {}, .position = position, .weight = 1.0f, .is_subject = true};
}

struct SenseCase {
  const char* statement;
  std::uint64_t module;
  std::optional<std::uint32_t> sense;
  bool named;
  std::uint32_t uses;
  float score;
};

ScoredFact scored_fact(const SenseCase& c) {
  ScoredFact fact;
  fact.module_position = c.module;
  fact.cov = c.score;
  fact.fact.score = c.score;
  fact.fact.statement = c.statement;
  fact.spoken_sense = SpokenSense{c.sense, c.named, c.uses};
  return fact;
}

std::vector<std::string> statements_of(const std::vector<ScoredFact>& facts) {
  std::vector<std::string> out;
  for (const ScoredFact& fact : facts) out.push_back(fact.fact.statement);
  return out;
}

TEST(SenseOrder, FactsFollowTheUseOfTheSensesTheySpeakOf) {
  // Module 0 knows four senses, module 1 one, module 2 none: its fact keeps its score.
  const std::vector<SenseCase> cases = {
      {"about other words", 0, std::nullopt, false, 0, 3.1f},
      {"named, less used", 0, 1, true, 2, 3.0f},
      {"rare", 0, 2, false, 1, 2.95f},
      {"more used than the named", 0, 3, false, 20, 2.9f},
      {"of a sense never counted", 0, 4, false, 0, 2.85f},
      {"one sense: other words", 1, std::nullopt, false, 0, 2.05f},
      {"one sense", 1, 5, true, 1, 2.0f},
      {"no sense in its module", 2, std::nullopt, false, 0, 2.5f},
  };
  std::vector<ScoredFact> scored;
  for (const SenseCase& c : cases) scored.push_back(scored_fact(c));
  QuestionProfile profile;
  profile.phrases = {asked_word("smart", 0)};
  order_by_sense_use(scored, profile);

  EXPECT_EQ(statements_of(scored),
            (std::vector<std::string>{"named, less used", "more used than the named", "rare", "of a sense never counted",
                                      "no sense in its module", "about other words", "one sense",
                                      "one sense: other words"}));
  const float rare = 0.1f * std::log(2.0f);  // half the uses of the named sense
  for (const ScoredFact& fact : scored) {
    const std::string& s = fact.fact.statement;
    const bool other_words = s == "about other words" || s == "one sense: other words";
    const float expected = other_words ? 1.0f : s == "rare" || s == "of a sense never counted" ? rare : 0.0f;
    EXPECT_FLOAT_EQ(fact.sense, expected) << s;
    EXPECT_FLOAT_EQ(fact.fact.score, sum_components(fact)) << s;
  }

  // Two words asked: no sense order.
  std::vector<ScoredFact> two;
  for (const SenseCase& c : cases) two.push_back(scored_fact(c));
  QuestionProfile both;
  both.phrases = {asked_word("smart", 0), asked_word("clever", 2)};
  order_by_sense_use(two, both);
  EXPECT_EQ(statements_of(two)[0], "about other words");  // as given
  for (const ScoredFact& fact : two) EXPECT_EQ(fact.sense, 0.0f) << fact.fact.statement;
}

}  // namespace
}  // namespace tolvaran::testing
