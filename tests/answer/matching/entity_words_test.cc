// The small word tests that entity matching and the answer stages share.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/retrieval/topic_entities.h"
#include "src/answer/words/aspect_words.h"
#include "src/answer/words/word_forms.h"
#include "src/answer/words/word_list_tests.h"

namespace tolvaran {
namespace {

TEST(WordForms, SingularCandidatesOfTheLastWord) {
  const struct {
    std::string_view phrase;
    std::vector<std::string> forms;
  } cases[] = {
      {"berries", {"berry", "berrie"}},
      {"tomatoes", {"tomato", "tomatoe"}},
      {"boxes", {"box", "boxe"}},
      {"peaches", {"peach", "peache"}},
      {"doses", {"dose", "dos"}},
      {"buses", {"buse", "bus"}},
      // After any other letter the "e" is the word's own: "spices" is no plural of "spic".
      {"herbs and spices", {"herbs and spice"}},
      {"green apples", {"green apple"}},
      {"cats", {"cat"}},
      {"high blood sugars", {"high blood sugar"}},
      // Words that only look plural, short words, non-ASCII words and singulars give nothing.
      {"grass", {}},
      {"virus", {}},
      {"analysis", {}},
      {"gas", {}},
      {"bus", {}},
      {"caf\xC3\xA9s", {}},
      {"apple", {}},
      {"green apple", {}},
      {"apples ", {}},  // the last word is empty
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(add_word_forms(c.phrase), c.forms) << '"' << c.phrase << '"';
}

// Plurals that change the word itself have their singular; any other word has none.
TEST(WordForms, IrregularPluralsHaveTheirSingular) {
  const struct {
    std::string_view word;
    std::optional<std::string_view> singular;
  } cases[] = {
      {"women", "woman"}, {"people", "person"}, {"children", "child"},
      {"woman", std::nullopt}, {"kids", std::nullopt}, {"Women", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(irregular_singular(c.word), c.singular) << '"' << c.word << '"';
}

TEST(WordForms, PlainVerbCandidatesOfTheFirstWord) {
  const struct {
    std::string_view phrase;
    std::vector<std::string> forms;
  } cases[] = {
      {"throwing up", {"throw up", "throwe up"}},
      {"coming on", {"com on", "come on"}},
      {"running out", {"runn out", "run out", "runne out"}},
      {"messing with", {"mess with", "messe with"}},
      {"messed up", {"mess up", "messe up"}},
      {"keeps on", {"keep on"}},
      {"goes with", {"go with"}},
      {"carries on", {"carry on", "carri on"}},
      // A single word keeps its inflection: "running" and "dressing" are words of their own.
      {"running", {}},
      // Short or non-ASCII first words, and words that only end like an inflection.
      {"is up", {}},
      {"kiss off", {}},
      {"caf\xC3\xA9s up", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(add_verb_forms(c.phrase), c.forms) << '"' << c.phrase << '"';
  // Asked for a single word, the same plain forms, for the caller to look up.
  EXPECT_EQ(add_plain_verb_forms("cramping"), (std::vector<std::string>{"cramp", "crampe"}));
  EXPECT_EQ(add_plain_verb_forms("running"), (std::vector<std::string>{"runn", "run", "runne"}));
  EXPECT_EQ(add_plain_verb_forms("kiss"), std::vector<std::string>{});
}

TEST(WordForms, PossessiveCandidatesOfTheWordsBeforeTheLast) {
  const struct {
    std::string_view phrase;
    std::vector<std::string> forms;
  } cases[] = {
      {"brewers yeast", {"brewer's yeast"}},
      {"st johns wort", {"st's johns wort", "st john's wort"}},
      {"st john wort", {"st's john wort", "st john's wort"}},
      {"devils claw root", {"devil's claw root", "devils claw's root"}},
      // A single word, one that holds an apostrophe already, and words too short or not ASCII.
      {"yeast", {}},
      {"brewer's yeast", {}},
      {"a b", {}},
      {"caf\xC3\xA9s menu", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(add_possessive_forms(c.phrase), c.forms) << '"' << c.phrase << '"';
}

TEST(WordForms, GerundCandidatesOfTheFirstWord) {
  const struct {
    std::string_view phrase;
    std::vector<std::string> forms;
  } cases[] = {
      {"sleep", {"sleeping"}},
      {"breathe", {"breatheing", "breathing"}},
      {"stop", {"stoping", "stopping"}},
      {"fall asleep", {"falling asleep"}},
      {"see", {"seeing"}},
      {"stay", {"staying"}},
      // Too short or not ASCII.
      {"a", {}},
      {"caf\xC3\xA9", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(add_gerund_forms(c.phrase), c.forms) << '"' << c.phrase << '"';
}

TEST(AspectWords, EveryTokenMustBeAnAspectWordOrStopword) {
  for (std::string_view word : kAspectWords) EXPECT_TRUE(is_aspect_word(word)) << word;
  const struct {
    std::string_view text;
    bool aspect;
  } cases[] = {
      {"health benefits", true},
      {"the risks", true},
      {"uses", true},
      {"Side Effects", false},
      {"SAFETY", true},
      {"benefits of garlic", false},
      {"", false},
      {"the of and", true},
      {"?!", false},
      {"benefit-risk", true},
      {"garlic", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_aspect_word(c.text), c.aspect) << '"' << c.text << '"';
}

TEST(TopicEntities, AspectNamesStepAsideUnlessAllAre) {
  const struct {
    std::vector<std::string> names;
    std::vector<std::size_t> topics;
  } cases[] = {
      {{}, {}},
      {{"health benefits"}, {0}},  // one name is kept whatever it is
      {{""}, {0}},
      {{"health benefits", "garlic", "risks", "ginger"}, {1, 3}},
      {{"health benefits", "the risks"}, {0, 1}},
      {{"garlic", ""}, {0, 1}},  // an empty name is not an aspect word
  };
  for (const auto& c : cases) EXPECT_EQ(select_topic_entities(c.names), c.topics) << c.names.size();
}

TEST(WordListTests, WordsAndWordPairs) {
  constexpr std::array<std::string_view, 2> kFollowers = {"much", "many"};
  const std::vector<std::string> tokens = {"how", "many", "much", "how"};
  EXPECT_TRUE(has_word_from(tokens, kFollowers));
  EXPECT_FALSE(has_word_from(std::vector<std::string>{"muchness", "Many"}, kFollowers));
  EXPECT_FALSE(has_word_from({}, kFollowers));
  EXPECT_TRUE(has_word_pair(tokens, "how", kFollowers));
  EXPECT_FALSE(has_word_pair(tokens, "many", std::array<std::string_view, 1>{"how"}));  // not adjacent
  EXPECT_FALSE(has_word_pair(std::vector<std::string>{"how"}, "how", kFollowers));      // nothing follows
  EXPECT_FALSE(has_word_pair(std::vector<std::string>{"much", "how"}, "how", kFollowers));
}

}  // namespace
}  // namespace tolvaran
