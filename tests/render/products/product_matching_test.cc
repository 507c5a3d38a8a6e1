/*
 * Checks how catalogue products are picked for a question: its keywords and those of related names
 * score against each product's title and kind keywords, and the best three come back in order.
 * Products are built by product(), which runs the real extract_keywords, so stopwords and letter
 * rules shape the scores expected here. Most score checks go through expect_matches, which
 * compares title, score and matched words by position. The last tests cover the sorting, vitamin
 * tags and keyword phrases on their own.
 */
#include "src/render/product_matching.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "src/render/product_keywords.h"

namespace tolvaran {
namespace {

using Texts = std::vector<std::string>;

// The keywords and the url are made from title and kind before these are moved into the product;
// moving first would leave them reading moved-from strings.
CatalogueProduct product(std::string title, std::string kind = "") {
  CatalogueProduct p;
  p.url = "https://shop.example.com/products/" + title;
  p.title_keywords = extract_keywords(title);
  p.kind_keywords = extract_keywords(kind);
  p.title = std::move(title);
  p.kind = std::move(kind);
  return p;
}

struct Expected {
  std::string title;
  float score;
  Texts matched;
};

// The size check is an ASSERT because the loop indexes matches by the length of expected. It
// returns from this helper only, so the calling test goes on to its next question.
void expect_matches(const ProductCatalogue& catalogue, std::string_view question, const Texts& related,
                    const std::vector<Expected>& expected) {
  const std::vector<ProductMatch> matches = match_products(catalogue, question, related);
  ASSERT_EQ(matches.size(), expected.size()) << question;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(matches[i].product.title, expected[i].title) << question << " #" << i;
    EXPECT_EQ(matches[i].score, expected[i].score) << question << " #" << i;
    EXPECT_EQ(matches[i].matched, expected[i].matched) << question << " #" << i;
  }
}

// A keyword equal to a title keyword scores 10, one equal to a kind keyword 6, and one that merely
// begins a title word 7. Only the first rule that fits counts: "turmeric" gives 10 for Turmeric
// Root, not 10 + 7. "tur" is too short for the prefix rule. "spice root" gives 6 + 10 = 16, and
// its matched words come back sorted, not in question order.
TEST(MatchProducts, ScoresQuestionKeywordsByTheirFirstRule) {
  const ProductCatalogue catalogue = {product("Turmeric Root", "Spice"), product("Ginger Chews", "Turmeric")};
  expect_matches(catalogue, "turmeric", {}, {{"Turmeric Root", 10, {"turmeric"}}, {"Ginger Chews", 6, {"turmeric"}}});
  expect_matches(catalogue, "turm", {}, {{"Turmeric Root", 7, {"turm"}}});
  expect_matches(catalogue, "tur", {}, {});
  expect_matches(catalogue, "spice root", {}, {{"Turmeric Root", 16, {"root", "spice"}}});
}

// The phrase weight is 15: "oil" gives Flaxseed Oil 10, and the phrase lifts it to 25. "seed"
// itself scores nothing there, since it ends the word flaxseed and does not begin it. Oil Seed
// Press gets 10 + 10 for the two words alone.
TEST(MatchProducts, AddsThePhraseWeightOnASubstringOfTheTitlePhrase) {
  const ProductCatalogue catalogue = {product("Flaxseed Oil"), product("Oil Seed Press")};
  // Q is seed, oil: "flaxseed oil" holds "seed oil"; "oil seed press" does not.
  expect_matches(catalogue, "black seed oil", {}, {{"Flaxseed Oil", 25, {"oil"}}, {"Oil Seed Press", 20, {"oil", "seed"}}});
}

// Nothing is offered beside an answer that reads its question as asking about risks, whose
// cautions may warn against the very product; the words of the question alone withhold nothing,
// for the answer has read them.
TEST(MatchProducts, OffersNothingBesideAQuestionAboutRisks) {
  const ProductCatalogue catalogue = {product("Garlic Extract, Odorless")};
  for (const char* question : {"Is garlic safe with warfarin?", "side effects of garlic", "garlic extract dangers"})
    EXPECT_TRUE(match_products(catalogue, question, Texts{"garlic"}, {.all = true, .entities = {}}).empty())
        << question;
  expect_matches(catalogue, "Does garlic help with colds?", {}, {{"Garlic Extract, Odorless", 10, {"garlic"}}});
  EXPECT_EQ(match_products(catalogue, "garlic extract dangers", {}).size(), 1u);
}

// An answer whose caution warns about an entity beside what the question names holds back the
// products named after that entity.
TEST(MatchProducts, WithholdsWhatTheAnswersCautionsWarnAbout) {
  const ProductCatalogue catalogue = {product("Garlic Extract, Odorless"), product("Ginger Root Tea"),
                                      product("Turmeric Root Powder, 8 oz")};
  // The all flag empties the result by itself, even with no entities listed and a ginger product
  // that would otherwise match.
  EXPECT_TRUE(match_products(catalogue, "ginger and warfarin", {}, {.all = true, .entities = {}}).empty());
  // The entity carries a bracketed addition that no title has, yet it still has to hold back
  // Ginger Root Tea. Warfarin names no product, so it must not affect turmeric.
  const std::vector<std::string> cautioned = {"ginger (rhizome)", "warfarin"};
  const std::vector<ProductMatch> kept =
      match_products(catalogue, "ginger or turmeric for warfarin users", {}, {.all = false, .entities = cautioned});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].product.title, "Turmeric Root Powder, 8 oz");
  EXPECT_EQ(match_products(catalogue, "What is garlic good for?", {}).size(), 1u);
}

// Each occurrence adds its 10, while matched lists the word once. In the second catalogue the
// phrase "turmeric turmeric" is also part of the title, so 10 + 10 + 15 = 35.
TEST(MatchProducts, RepeatedQuestionKeywordsScoreEachTime) {
  expect_matches({product("Turmeric")}, "turmeric turmeric", {}, {{"Turmeric", 20, {"turmeric"}}});
  expect_matches({product("Turmeric Turmeric")}, "turmeric turmeric", {}, {{"Turmeric Turmeric", 35, {"turmeric"}}});
}

// A related keyword adds 4 for a title word and 2 for a kind word, so Turmeric Root gets 4 + 2 =
// 6. In the last case thistle scores 10 from the question and milk adds 4, making 14: thistle is
// not counted again as a related word.
TEST(MatchProducts, RelatedNamesQualifyOnlyAsOneKeyword) {
  const ProductCatalogue catalogue = {product("Turmeric Root", "Pepper Spice"), product("Milk Thistle"),
                                      product("Green Tea Extract"), product("Black Pepper")};
  // No question keyword: C = turmeric, pepper; P = turmeric, pepper.
  expect_matches(catalogue, "what is the best?", {"Turmeric", "black pepper"},
                 {{"Turmeric Root", 6, {"pepper", "turmeric"}}, {"Black Pepper", 4, {"pepper"}}});
  // "milk thistle" is two keywords and brings nothing in alone; "green tea extract" is "extract".
  expect_matches(catalogue, "", {"milk thistle", "Green tea extract"}, {{"Green Tea Extract", 4, {"extract"}}});
  // A related keyword still adds to a product that the question brought in.
  expect_matches(catalogue, "thistle", {"milk thistle"}, {{"Milk Thistle", 14, {"milk", "thistle"}}});
}

// A product whose title names a different vitamin is left out even though "vitamin" matches, while
// one that names none stays in with 10. For b12 the sum is 10 + 10 + 15 for the phrase. For d3 the
// title word is "d", so the tags agree but neither d3 nor the phrase scores: vitamin and drops
// give 20.
TEST(MatchProducts, PassesOverOtherVitamins) {
  const ProductCatalogue catalogue = {product("Vitamin B6 Tablets"), product("Vitamin B12 Lozenges"),
                                      product("Vitamin Sampler"), product("Vitamin D Drops")};
  expect_matches(catalogue, "best vitamin b12 supplement", {},
                 {{"Vitamin B12 Lozenges", 35, {"b12", "vitamin"}}, {"Vitamin Sampler", 10, {"vitamin"}}});
  expect_matches(catalogue, "vitamin d3 drops", {},
                 {{"Vitamin D Drops", 20, {"drops", "vitamin"}}, {"Vitamin Sampler", 10, {"vitamin"}}});
}

TEST(MatchProducts, KeepsTheBestThreeInScoreThenTitleOrder) {
  ProductCatalogue catalogue = {product("apple"), product("Apple"), product("Apple Cider"),
                                product("Apple"), product("Apple Pie Apple")};
  // Without this the second and fourth products would be built identically, and the comparisons at
  // the end could not tell which came first.
  catalogue[3].url += "?second";
  // All five titles score 10, so the title decides. Comparison is by bytes: capital A sorts before
  // small a, and a title sorts before a longer one that begins with it.
  const std::vector<ProductMatch> matches = match_products(catalogue, "apple", {});
  ASSERT_EQ(matches.size(), 3u);
  EXPECT_EQ(matches[0].product.title, "Apple");
  EXPECT_EQ(matches[1].product.title, "Apple");
  EXPECT_EQ(matches[2].product.title, "Apple Cider");  // before "Apple Pie Apple" and "apple"
  EXPECT_EQ(matches[0].product, catalogue[1]);        // equal matches keep catalogue order
  EXPECT_EQ(matches[1].product, catalogue[3]);
}

// In the second case nothing is left on either side: the title and the related names are all
// stopwords, and the question adds only a number.
TEST(MatchProducts, ReturnsNothingWithoutKeywordsOrProducts) {
  expect_matches({}, "turmeric", {"turmeric"}, {});
  expect_matches({product("The Best")}, "the best 2024", {"of", "it"}, {});
}

// The urls serve as labels for the input positions. Among the scores of 20, "App" precedes "Apple"
// and "Apple" precedes "apple"; the two equal "b" entries must stay in the order 1, 4.
TEST(SortProductMatches, OrdersByScoreThenTitleBytesStably) {
  auto match = [](std::string title, float score, std::string url) {
    ProductMatch m{product(std::move(title)), {}, score};
    m.product.url = std::move(url);
    return m;
  };
  std::vector<ProductMatch> matches = {match("b", 10, "1"), match("apple", 20, "2"), match("Apple", 20, "3"),
                                       match("b", 10, "4"), match("App", 20, "5")};
  sort_product_matches(matches);
  Texts order;
  for (const ProductMatch& m : matches) order.push_back(m.product.url);
  EXPECT_EQ(order, (Texts{"5", "3", "2", "1", "4"}));
}

// Two digits stay in the tag and a single digit is dropped, so b12 remains distinct from plain b
// while d3 and d count as the same vitamin. Only the keyword directly after a vitamin word is
// looked at, and one that does not fit adds no tag.
TEST(VitaminTags, NameTheVitaminAfterEachVitaminWord) {
  struct Case {
    Texts keywords;
    Texts tags;
  };
  const Case cases[] = {
      {{"vitamin", "b12"}, {"b12"}},
      {{"vitamin", "b6"}, {"b"}},
      {{"vitamin", "d3"}, {"d"}},
      {{"vitamins", "d"}, {"d"}},
      {{"vitamin", "c", "vitamin", "k2"}, {"c", "k"}},
      {{"vitamin", "k2x"}, {"k"}},    // one digit: the letter alone
      {{"vitamin", "b125"}, {}},      // longer than 3 bytes
      {{"vitamin", "12"}, {}},        // must begin with a letter
      {{"vitamin"}, {}},
      {{"vitamin", "zinc"}, {}},
      {{"vitamix", "c"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(vitamin_tags(c.keywords), c.tags);
}

// A text with nothing but stopwords yields no entry at all, not an empty phrase, so the result can
// be shorter than the input.
TEST(KeywordPhrases, JoinsTheKeywordsOfTextsThatHaveThem) {
  EXPECT_EQ(keyword_phrases(Texts{"Milk Thistle", "the of", "Green tea extract", "Vitamin B12!"}),
            (Texts{"milk thistle", "extract", "vitamin b12"}));
}

}  // namespace
}  // namespace tolvaran
