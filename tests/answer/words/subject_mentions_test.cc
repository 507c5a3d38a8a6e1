#include "src/answer/selection/subject_mentions.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {
namespace {

TEST(MentionsAllWords, EveryWordExactlyOrAsVariant) {
  struct Case {
    std::string_view text;
    std::vector<std::string> words;
    bool mentioned;
  };
  const Case cases[] = {
      {"Vitamin D3 and vitamin D", {"vitamin", "d"}, true},
      {"Vitamin D3", {"vitamin", "d"}, false},
      {"Nutritional value", {"nutrition"}, true},
      {"Magnesium may help you fall asleep.", {"sleep"}, true},
      {"Anything", {}, false},
      {"...", {"x"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(mentions_all_words(c.text, c.words), c.mentioned) << c.text;
}

// A subject names an entity by its own words or by an entity it stands for, a qualifier in
// parentheses and case aside; a longer name is another entity.
TEST(SubjectNamesEntity, ByItsWordsOrWhatTheyStandFor) {
  const QuestionSubject cold{"cold", {"common cold"}};
  EXPECT_TRUE(subject_names_entity(cold, "Cold (illness)"));
  EXPECT_TRUE(subject_names_entity(cold, "common cold"));
  EXPECT_FALSE(subject_names_entity(cold, "cold sore"));
  EXPECT_FALSE(subject_names_entity(cold, ""));
}

}  // namespace
}  // namespace tolvaran
