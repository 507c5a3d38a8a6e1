#include "src/render/product_keywords.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tolvaran {
namespace {

using Keywords = std::vector<std::string>;

TEST(ExtractKeywords, KeepsContentWordsInOrder) {
  struct Case {
    std::string_view text;
    Keywords expected;
  };
  const Case cases[] = {
      {"What is the best vitamin C for kids?", {"vitamin", "c", "kids"}},
      {"Vitamin B12 and iron", {"vitamin", "b12", "iron"}},
      {"vitamins D3 2000 IU", {"vitamins", "d3", "iu"}},
      {"Omega-3 fish oil", {"omega", "fish", "oil"}},
      {"vitamins d and e", {"vitamins", "d"}},  // e follows "and"
      {"iron iron", {"iron", "iron"}},
      {"the 10 a b 2024 of x", {}},
      {"", {}},
      {"c vitamin", {"vitamin"}},          // a first word never survives as a letter
      {"vitamin 5 x é", {"vitamin", "é"}},  // é is two bytes long, so it is no single letter
      {"vitaminic k", {"vitaminic", "k"}},  // the previous word only has to begin with vitamin
      {"vitamin the k", {"vitamin"}},       // a stopword in between counts as the previous word
      {"B12 omega3 1½ x²", {"b12", "omega3", "x²"}},  // 1½ is mostly digits; x² has a letter
      {"Café Crème", {"café", "crème"}},
      {"Fennwick Larder Turmeric", {"turmeric"}},  // brand words are stopwords
  };
  for (const Case& c : cases) EXPECT_EQ(extract_keywords(c.text), c.expected) << c.text;
}

TEST(ExtractKeywords, DropsOnlyWordsThatAreMostlyDigits) {
  // Digits at least a third of the characters, and no ASCII letter.
  EXPECT_EQ(extract_keywords("١٢٣"), Keywords{"١٢٣"});  // Arabic-Indic digits are not ASCII
  EXPECT_EQ(extract_keywords("1ⅻⅻ"), Keywords{});      // 1 of 3 characters
  EXPECT_EQ(extract_keywords("1ⅻⅻⅻ"), Keywords{"1ⅻⅻⅻ"});  // 1 of 4 characters
}

TEST(KeywordStopwords, IsOneTableOfDistinctLowerCaseWords) {
  const auto table = keyword_stopwords();
  EXPECT_EQ(table.size(), 74u + 23u + 70u + 5u);  // function, request, store and brand words
  EXPECT_EQ(std::set<std::string_view>(table.begin(), table.end()).size(), table.size());
  for (std::string_view word : table) {
    EXPECT_TRUE(is_keyword_stopword(word));
    EXPECT_EQ(extract_keywords(word), Keywords{}) << word;
  }
  EXPECT_FALSE(is_keyword_stopword("The"));
  EXPECT_FALSE(is_keyword_stopword("turmeric"));
}

}  // namespace
}  // namespace tolvaran
