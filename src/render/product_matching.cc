/*
 * Scores catalogue products against a question and a list of related entity names, and keeps the
 * best few. match_products reduces both inputs with the same extract_keywords that filled the
 * catalogue, adds up weights per product, and then drops products that are withheld, only loosely
 * related, or about a different vitamin. What remains is sorted and cut to the limit. Nothing is
 * kept between calls, and the results hold copies of the catalogue entries.
 */
#include "src/render/product_matching.h"

#include <algorithm>

#include "base/text/ascii.h"
#include "src/answer/scoring/name_words.h"
#include "src/render/product_keywords.h"

namespace tolvaran {
namespace {

// Weights of one match; each occurrence of a question keyword scores by its first rule only.
constexpr float kQuestionTitleWeight = 10;
constexpr float kQuestionKindWeight = 6;
constexpr float kQuestionTitlePrefixWeight = 7;
constexpr float kRelatedTitleWeight = 4;
constexpr float kRelatedKindWeight = 2;
constexpr float kQuestionPhraseWeight = 15;
// Shorter question keywords must equal a title keyword outright, since a few letters would begin
// too many unrelated words.
constexpr std::size_t kShortestTitlePrefix = 4;  // bytes of a question keyword
constexpr std::size_t kQuestionPhraseMinKeywords = 2;
constexpr std::size_t kMaxSuggestions = 3;

constexpr std::string_view kVitaminWord = "vitamin";
constexpr std::size_t kLongestVitaminName = 3;  // bytes: b12, d3, c
constexpr std::size_t kVitaminTagMinDigits = 2;

bool contains(std::span<const std::string> list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}


std::string join_with_spaces(std::span<const std::string> words) {
  std::string phrase;
  for (const std::string& word : words) {
    if (!phrase.empty()) phrase.push_back(' ');
    phrase.append(word);
  }
  return phrase;
}

bool has_title_keyword_with_prefix(const CatalogueProduct& product, std::string_view prefix) {
  return std::any_of(product.title_keywords.begin(), product.title_keywords.end(),
                     [&](const std::string& keyword) { return keyword.starts_with(prefix); });
}

bool share_a_tag(std::span<const std::string> a, std::span<const std::string> b) {
  return std::any_of(a.begin(), a.end(), [&](const std::string& tag) { return contains(b, tag); });
}

// The keywords of each withheld entity's name, its qualifier aside; names without keywords
// withhold nothing.
std::vector<std::vector<std::string>> withheld_keywords(std::span<const std::string> entities) {
  std::vector<std::vector<std::string>> names;
  for (const std::string& entity : entities) {
    std::vector<std::string> keywords = extract_keywords(without_qualifier(entity));
    // An empty list has to be left out: std::all_of is true for an empty range, so names_withheld
    // would otherwise reject every product.
    if (!keywords.empty()) names.push_back(std::move(keywords));
  }
  return names;
}

// One name is enough, but all of its keywords must be in the title, in any order. A withheld
// "ginger root" does not block a title that has only "ginger".
bool names_withheld(const CatalogueProduct& product, std::span<const std::vector<std::string>> names) {
  return std::any_of(names.begin(), names.end(), [&product](const std::vector<std::string>& keywords) {
    return std::all_of(keywords.begin(), keywords.end(),
                       [&product](const std::string& keyword) { return contains(product.title_keywords, keyword); });
  });
}

}  // namespace

std::vector<std::string> vitamin_tags(std::span<const std::string> keywords) {
  std::vector<std::string> tags;
  // Stops one short of the end because each step reads the following keyword.
  for (std::size_t i = 0; i + 1 < keywords.size(); ++i) {
    if (!keywords[i].starts_with(kVitaminWord)) continue;
    const std::string& name = keywords[i + 1];
    if (name.empty() || name.size() > kLongestVitaminName || !is_ascii_letter(name[0])) continue;
    std::string digits;
    std::copy_if(name.begin() + 1, name.end(), std::back_inserter(digits), is_ascii_digit);
    // "b12" has two digits and gives "b12"; "d3" has one and gives "d", so it meets a title that
    // just says "vitamin d".
    tags.push_back(name.substr(0, 1) + (digits.size() >= kVitaminTagMinDigits ? digits : ""));
  }
  return tags;
}

std::vector<std::string> keyword_phrases(std::span<const std::string> texts) {
  std::vector<std::string> phrases;
  for (const std::string& text : texts) {
    const std::vector<std::string> keywords = extract_keywords(text);
    if (!keywords.empty()) phrases.push_back(join_with_spaces(keywords));
  }
  return phrases;
}

void sort_product_matches(std::vector<ProductMatch>& matches) {
  std::stable_sort(matches.begin(), matches.end(), [](const ProductMatch& a, const ProductMatch& b) {
    // Scores are sums of small whole numbers, which float holds exactly, so comparing them for
    // inequality is reliable. Full ties keep their incoming order.
    if (a.score != b.score) return a.score > b.score;
    return a.product.title < b.product.title;
  });
}

std::vector<ProductMatch> match_products(const ProductCatalogue& catalogue,
                                         std::string_view question,
                                         std::span<const std::string> related,
                                         const WithheldProducts& withheld) {
  // Nothing is offered beside an answer about risks: it would stand under the answer's cautions.
  if (withheld.all) return {};
  const std::vector<std::vector<std::string>> withheld_names = withheld_keywords(withheld.entities);
  const std::vector<std::string> question_keywords = extract_keywords(question);
  std::vector<std::string> related_keywords;
  for (const std::string& text : related) {
    for (std::string& keyword : extract_keywords(text)) {
      // Question keywords get no such filter, so a word asked twice adds its weight twice, while a
      // related word counts once.
      if (!contains(related_keywords, keyword)) related_keywords.push_back(std::move(keyword));
    }
  }
  if (question_keywords.empty() && related_keywords.empty()) return {};

  const std::vector<std::string> related_phrases = keyword_phrases(related);
  const std::vector<std::string> question_tags = vitamin_tags(question_keywords);
  const std::string question_phrase = join_with_spaces(question_keywords);

  std::vector<ProductMatch> matches;
  for (const CatalogueProduct& product : catalogue) {
    float score = 0;
    std::vector<std::string> matched;
    bool question_hit = false;
    for (const std::string& q : question_keywords) {
      float weight = 0;
      if (contains(product.title_keywords, q)) {
        weight = kQuestionTitleWeight;
      } else if (contains(product.kind_keywords, q)) {
        weight = kQuestionKindWeight;
      } else if (q.size() >= kShortestTitlePrefix && has_title_keyword_with_prefix(product, q)) {
        weight = kQuestionTitlePrefixWeight;
      }
      if (weight == 0) continue;
      score += weight;
      matched.push_back(q);
      question_hit = true;
    }
    for (const std::string& c : related_keywords) {
      // Words the question already scored earn nothing more as related words.
      if (contains(matched, c)) continue;
      if (contains(product.title_keywords, c)) {
        score += kRelatedTitleWeight;
        matched.push_back(c);
      } else if (contains(product.kind_keywords, c)) {
        score += kRelatedKindWeight;
        matched.push_back(c);
      }
    }
    // Looks for the question's keywords side by side in the title. Stopwords are gone from both
    // sides, so "ginger and turmeric" meets a title reduced to "ginger turmeric" and scores 10 +
    // 10 + 15 = 35.
    if (question_keywords.size() >= kQuestionPhraseMinKeywords &&
        join_with_spaces(product.title_keywords).find(question_phrase) != std::string::npos) {
      score += kQuestionPhraseWeight;
    }
    if (!(score > 0) || names_withheld(product, withheld_names)) continue;
    // Without a question keyword, scattered related words are not enough. The whole phrase is
    // compared with single title keywords, so a related name that reduces to one word, such as
    // "turmeric", lets the product through.
    if (!question_hit &&
        !std::any_of(related_phrases.begin(), related_phrases.end(),
                     [&](const std::string& phrase) { return contains(product.title_keywords, phrase); })) {
      continue;
    }
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort(matched.begin(), matched.end());
    matched.erase(std::unique(matched.begin(), matched.end()), matched.end());
    if (!question_tags.empty()) {
      const std::vector<std::string> product_tags = vitamin_tags(product.title_keywords);
      // Sharing the word "vitamin" alone would let a vitamin C product answer a question about
      // vitamin D. Titles that yield no tag are kept, since nothing in them contradicts the
      // question.
      if (!product_tags.empty() && !share_a_tag(question_tags, product_tags)) continue;
    }
    matches.push_back(ProductMatch{product, std::move(matched), score});
  }
  sort_product_matches(matches);
  // Cut only after sorting, so that the highest scores survive.
  if (matches.size() > kMaxSuggestions) matches.resize(kMaxSuggestions);
  return matches;
}

}  // namespace tolvaran
