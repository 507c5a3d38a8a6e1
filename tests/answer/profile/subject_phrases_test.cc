// Trimming an entity match to its subject and splitting it into subject phrases.
#include "src/answer/question/subject_phrases.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/answer/question/leftover_phrases.h"
#include "src/modules/tokenizer.h"
#include "tests/answer/support/phrase_text.h"

namespace tolvaran::testing {
namespace {

std::optional<RelationPhrase> relation_at(std::size_t start, std::size_t length) {
  if (length == 0) return std::nullopt;
  return RelationPhrase{"RELATES", start, length};
}

TEST(SubjectPhrases, TrimKeepsWhatNamesTheSubject) {
  const struct {
    const char* tokens;
    std::size_t relation_start, relation_length;  // length 0: no relation phrase
    std::string kept;
  } cases[] = {
      // A name keeps its filler, aspect words and action verbs when something else of it is left,
      // and loses its stopwords, joining words and the words that frame the question.
      {"the best vitamin c", 0, 0, "best vitamin c"},
      {"food poisoning", 0, 0, "food poisoning"},
      {"high blood pressure", 0, 0, "high blood pressure"},
      {"good heart health", 0, 0, "good heart health"},
      {"reduce inflammation", 0, 0, "reduce inflammation"},
      {"garlic benefits foods", 0, 0, "garlic benefits foods"},
      {"while garlic", 0, 0, "garlic"},
      {"garlic health the", 0, 0, "garlic health"},
      {"garlic of", 0, 0, "garlic of"},  // "of" is two bytes long
      // A name of weak words alone is trimmed as question words are.
      {"side effects", 0, 0, ""},
      {"reduce", 0, 0, "reduce"},  // an action verb goes only while two or more tokens remain
      {"garlic lowers blood", 1, 1, "garlic lowers blood"},  // relation words only go at the ends
      {"lowers blood", 0, 1, "blood"},
      {"blood lowers", 1, 1, "blood"},
      {"of", 0, 1, ""},
      {"the and foods", 0, 0, ""},
      // Words that frame a dictionary or relationship question.
      {"define gazebo", 0, 0, "gazebo"},
      {"nostalgia meaning", 0, 0, "nostalgia"},
      {"relationship between ginger", 0, 0, "ginger"},
      {"relationship ginger", 0, 0, "relationship ginger"},  // only right before "between"
  };
  for (const auto& c : cases) {
    const std::vector<std::string> tokens = tokenize(c.tokens);
    const TokenRange kept =
        trim_subject_range(tokens, {0, tokens.size()}, relation_at(c.relation_start, c.relation_length));
    EXPECT_EQ(join_tokens(std::span(tokens).subspan(kept.begin, kept.end - kept.begin)), c.kept) << c.tokens;
  }
}

// Each row: the question tokens, the ranges of the matches in match order, the phrases made
// and the covered flags ('x' covered, '.' not).
TEST(SubjectPhrases, SplitsAtSeparatorsAndDropsRepeatedRuns) {
  const struct {
    const char* tokens;
    std::vector<TokenRange> matches;
    std::vector<std::string> phrases;
    const char* covered;
  } cases[] = {
      {"salt and pepper", {{0, 3}}, {"salt@0=1S", "pepper@2=1S"}, "xxx"},
      {"salt vs black pepper", {{0, 4}}, {"salt@0=1S", "black pepper@2=1S"}, "xxxx"},
      {"salt or pepper versus salt", {{0, 5}}, {"salt@0=1S", "pepper@2=1S"}, "xxxxx"},
      // The separator after a repeated run stays uncovered.
      {"salt vs salt vs pepper", {{0, 5}}, {"salt@0=1S", "pepper@4=1S"}, "xxx.x"},
      {"salt or pepper salt vs", {{0, 3}, {3, 5}}, {"salt@0=1S", "pepper@2=1S"}, "xxxx."},
      // Empty runs cover only their separator; "vs" is in no word list, so it is not trimmed.
      {"vs salt", {{0, 2}}, {"salt@1=1S"}, "xx"},
      {"salt vs or pepper", {{0, 4}}, {"salt@0=1S", "pepper@3=1S"}, "xxxx"},
      // Trimmed tokens stay uncovered.
      {"the salt", {{0, 2}}, {"salt@1=1S"}, ".x"},
      // Ranges past the tokens are cut to them.
      {"salt", {{0, 9}}, {"salt@0=1S"}, "x"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> tokens = tokenize(c.tokens);
    std::vector<bool> covered(tokens.size(), false);
    std::vector<QuestionPhrase> phrases;
    for (const TokenRange& range : c.matches) add_subject_phrases(tokens, range, std::nullopt, covered, phrases);
    EXPECT_EQ(phrase_texts(phrases), c.phrases) << c.tokens;
    std::string flags;
    for (bool flag : covered) flags += flag ? 'x' : '.';
    EXPECT_EQ(flags, c.covered) << c.tokens;
  }
}

TEST(LeftoverPhrases, WeightsAndPromotion) {
  const struct {
    const char* tokens;
    std::size_t relation_start, relation_length;
    std::vector<std::string> leftovers;  // before promotion
    std::vector<std::string> promoted;
  } cases[] = {
      {"why onions make cry",
       0,
       0,
       {"why@0=0.1", "onions@1=0.6", "make@2=0.1", "cry@3=0.6"},
       {"why@0=0.1", "onions@1=1S", "make@2=0.1", "cry@3=1S"}},
      // Inside the relation phrase a word weighs 0.5 whatever list it is in.
      {"help with cry", 0, 2, {"help@0=0.5", "cry@2=0.6"}, {"help@0=0.5", "cry@2=1S"}},
      {"help good lowers",
       2,
       1,
       {"help@0=0.1", "good@1=0.1", "lowers@2=0.5"},
       {"help@0=0.1", "good@1=0.1", "lowers@2=1S"}},
      {"good benefits", 0, 0, {"good@0=0.1", "benefits@1=0.1"}, {"good@0=1S", "benefits@1=1S"}},
      // Repeats and stopwords make no phrase.
      {"cry the cry is", 0, 0, {"cry@0=0.6"}, {"cry@0=1S"}},
      {"", 0, 0, {}, {}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> tokens = tokenize(c.tokens);
    std::vector<QuestionPhrase> phrases;
    add_leftover_phrases(tokens, relation_at(c.relation_start, c.relation_length),
                         std::vector<bool>(tokens.size(), false), {}, phrases);
    EXPECT_EQ(phrase_texts(phrases), c.leftovers) << c.tokens;
    promote_subject_phrases(phrases);
    EXPECT_EQ(phrase_texts(phrases), c.promoted) << c.tokens;
  }
}

TEST(LeftoverPhrases, ExistingSubjectPhrasesBlockPromotionAndRepeats) {
  const std::vector<std::string> tokens = tokenize("garlic and onions");
  std::vector<QuestionPhrase> phrases = {
      QuestionPhrase{.words = {"garlic"}, .alternatives = {}, .position = 0, .weight = 1.0f, .is_subject = true}};
  add_leftover_phrases(tokens, std::nullopt, {false, false, false}, {}, phrases);
  promote_subject_phrases(phrases);
  EXPECT_EQ(phrase_texts(phrases), (std::vector<std::string>{"garlic@0=1S", "onions@2=0.6"}));
}

}  // namespace
}  // namespace tolvaran::testing
