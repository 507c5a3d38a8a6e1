// Finding the run of question tokens that names a relation.
#include "src/answer/question/relation_phrase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

KnowledgeBase relation_base(std::uint64_t max_words) {
  KnowledgeBase base;
  for (const auto& [phrase, name] :
       std::vector<std::pair<std::string, std::string>>{{"causes", "CAUSES"},
                                                        {"leads to", "CAUSES"},
                                                        {"is a good source of", "SOURCE_OF"},
                                                        {"helps with", "TREATS"},
                                                        {"up", "RAISES"},
                                                        {"treats", "TREATS"},
                                                        {"lowers", "LOWERS"}}) {
    base.relation_words.emplace(phrase, name);
  }
  base.max_relation_words = max_words;
  return base;
}

std::string describe(const std::optional<RelationPhrase>& found) {
  if (!found) return "none";
  return found->relation + " " + std::to_string(found->start) + "+" + std::to_string(found->length);
}

TEST(RelationPhrase, LongestThenLeftmostRun) {
  const KnowledgeBase base = relation_base(5);
  const struct {
    const char* question;
    const char* found;
  } cases[] = {
      {"what causes headaches", "CAUSES 1+1"},
      {"garlic lowers what leads to headaches", "CAUSES 3+2"},  // two words beat one
      {"treats or lowers", "TREATS 0+1"},                       // the leftmost of equal length
      {"is a good source of iron", "SOURCE_OF 0+5"},
      {"turn it up", "none"},  // one or two bytes never name a relation
      {"helps", "none"},
      // A verb of helping takes what it helps as its object, as the relation's words do after "with".
      {"what helps sore joints", "TREATS 1+1"},
      {"what helps a sour stomach", "TREATS 1+1"},
      {"what helps if you worry", "none"},
      {"helps with nausea", "TREATS 0+2"},
      {"", "none"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(find_relation_phrase(base, tokenize(c.question))), c.found) << c.question;
}

TEST(RelationPhrase, BoundedByTheLongestRelationPhrase) {
  EXPECT_EQ(describe(find_relation_phrase(relation_base(4), tokenize("is a good source of iron"))), "none");
  EXPECT_EQ(describe(find_relation_phrase(relation_base(1), tokenize("what leads to headaches"))), "none");
  EXPECT_EQ(describe(find_relation_phrase(relation_base(0), tokenize("causes"))), "none");
  EXPECT_EQ(describe(find_relation_phrase(KnowledgeBase{}, tokenize("causes"))), "none");
}

// "kinds of x" asks what x holds: its plural noun's singular ends another relation's words.
TEST(RelationPhrase, APluralNounOfAsksWhatFollowsItHolds) {
  KnowledgeBase base;
  for (const auto& [phrase, name] : std::vector<std::pair<std::string, std::string>>{{"is a kind of", "IS_A"},
                                                                                    {"kinds of", "HAS_KIND"},
                                                                                    {"part of", "PART_OF"},
                                                                                    {"parts of", "HAS_PART"},
                                                                                    {"consists of", "HAS_PART"},
                                                                                    {"members of", "HAS_MEMBER"}})
    base.relation_words.emplace(phrase, name);
  base.max_relation_words = 4;
  const struct {
    const char* question;
    bool holder_follows;
  } cases[] = {
      {"kinds of tea", true},
      {"what are the parts of a car", true},
      {"what is part of japan", false},    // singular: japan is the object
      {"what consists of water", false},   // a verb, no plural noun
      {"members of the family", false},    // no relation's words end "member of"
      {"tea is a kind of what", false},
  };
  for (const auto& c : cases) {
    const std::optional<RelationPhrase> found = find_relation_phrase(base, tokenize(c.question));
    ASSERT_TRUE(found) << c.question;
    EXPECT_EQ(found->holder_follows, c.holder_follows) << c.question;
  }
}

// "kind of" and "sort of" that only soften what follows name no relation; after a determiner or a
// question word, or before one, they do.
TEST(RelationPhrase, AHedgeNamesNoRelation) {
  KnowledgeBase base;
  for (const auto& [phrase, name] : std::vector<std::pair<std::string, std::string>>{
           {"kind of", "IS_A"}, {"sort of", "IS_A"}, {"a kind of", "HAS_KIND"}})
    base.relation_words.emplace(phrase, name);
  base.max_relation_words = 3;
  const struct {
    const char* question;
    const char* found;
  } cases[] = {
      {"kind of feel like throwing up after that bus ride", "none"},
      {"i sort of feel sick", "none"},
      {"what kind of tea helps", "IS_A 1+2"},
      {"is ginger a kind of root", "HAS_KIND 2+3"},
      {"kind of a cold", "IS_A 0+2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(find_relation_phrase(base, tokenize(c.question))), c.found) << c.question;
}

}  // namespace
}  // namespace tolvaran
