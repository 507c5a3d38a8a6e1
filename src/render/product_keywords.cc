/*
 * Reduces free text to the words worth matching. The word tables are joined at compile time into
 * one stopword array, which is_keyword_stopword searches and keyword_stopwords exposes.
 * extract_keywords tokenizes the text and passes each word through the stopword test, the number
 * test and the single-character rule, in that order.
 */
#include "src/render/product_keywords.h"

#include <algorithm>
#include <array>

#include "base/text/ascii.h"
#include "catalogue_brand_words.h"  // generated: kCatalogueBrandWords
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// Entries must be lower case, since the lookup is exact. "a" is left out on purpose of the rules
// below: the stopword test runs first, so listing it would lose the letter of "vitamin a".
constexpr auto kQuestionWords = std::to_array<std::string_view>({
    "the",   "and",   "for",   "with",  "that",  "this",  "what",   "which", "who",  "how",
    "why",   "when",  "where", "are",   "was",   "were",  "does",   "did",   "can",  "could",
    "should", "would", "will", "has",   "have",  "had",   "not",    "but",   "you",  "your",
    "our",   "their", "its",   "any",   "all",   "some",  "more",   "most",  "much", "many",
    "very",  "about", "from",  "into",  "over",  "than",  "then",   "there", "here", "they",
    "them",  "these", "those", "of",    "or",    "on",    "in",     "to",    "at",   "by",
    "as",    "is",    "it",    "be",    "do",    "an",    "if",     "so",    "up",   "no",
    "my",    "me",    "we",    "us"});

constexpr auto kRequestWords = std::to_array<std::string_view>({
    "benefit", "benefits", "good", "best", "help", "helps", "work",  "works",
    "use",     "used",     "using", "make", "makes", "get",  "gets", "give",
    "gives",   "know",     "like",  "want", "need",  "take", "taking"});

constexpr auto kStoreWords = std::to_array<std::string_view>({
    "organic",  "raw",      "natural",  "freeze",   "dried",    "powder",  "kit",
    "pack",     "combo",    "blend",    "oz",       "fl",       "lb",      "lbs",
    "ml",       "mg",       "kg",       "count",    "ct",       "gelcaps", "caps",
    "capsules", "tablets",  "tea",      "source",   "product",  "products", "store",
    "buy",      "sale",     "supplements", "supplement", "absorption", "high", "potency",
    "premium",  "extra",    "virgin",   "pure",     "whole",    "new",     "plus",
    "max",      "ultra",    "flavor",   "flavour",  "roasted",  "hand",    "bean",
    "beans",    "strength", "strong",   "advanced", "formula",  "complex", "support",
    "daily",    "red",      "white",    "black",    "green",    "gold",    "golden",
    "original", "made",     "free",     "gluten",   "non",      "gmo",     "vegan"});

// The result's size is the sum of the table sizes, and `at` moves on by each table's length after
// its copy, so the tables follow one another in argument order. At least one table is required,
// because a `+` fold over an empty pack does not compile.
template <std::size_t... N>
constexpr auto concatenate(const std::array<std::string_view, N>&... tables) {
  std::array<std::string_view, (N + ...)> all{};
  std::size_t at = 0;
  ((std::copy(tables.begin(), tables.end(), all.begin() + at), at += N), ...);
  return all;
}

constexpr auto kKeywordStopwords =
    concatenate(kQuestionWords, kRequestWords, kStoreWords, kCatalogueBrandWords);

constexpr std::string_view kVitaminPrefix = "vitamin";


// A word without ASCII letters whose ASCII digits make up at least a third of its characters
// (2024, 10); b12 and omega3 are not numbers.
bool is_number_word(std::string_view word) {
  // A single ASCII letter settles it, which is how "b12" stays a keyword.
  if (std::any_of(word.begin(), word.end(), is_ascii_letter)) return false;
  const auto digits = std::count_if(word.begin(), word.end(), is_ascii_digit);
  if (digits == 0) return false;
  std::size_t characters = 0;
  // Counts characters, not bytes, by skipping UTF-8 continuation bytes, whose top two bits are 10.
  for (char c : word) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  // Multiplying by 3 avoids a fraction. "2024" gives 12 against 4 and is a number; one digit among
  // four characters gives 3 against 4 and is not.
  return static_cast<std::size_t>(3 * digits) >= characters;
}

}  // namespace

// The span refers to a constant with static storage, so it stays valid for the whole run.
std::span<const std::string_view> keyword_stopwords() { return kKeywordStopwords; }

bool is_keyword_stopword(std::string_view word) {
  return std::find(kKeywordStopwords.begin(), kKeywordStopwords.end(), word) !=
         kKeywordStopwords.end();
}

std::vector<std::string> extract_keywords(std::string_view text) {
  const std::vector<std::string> words = tokenize(text);
  std::vector<std::string> keywords;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (is_keyword_stopword(word) || is_number_word(word)) continue;
    if (word.size() > 1) {
      keywords.push_back(word);
      continue;
    }
    // Looks at the preceding word of the text, not at the last keyword kept, so the letter must
    // follow directly. In "vitamin c 1000 mg" the "c" is kept, while "1000" falls to the number
    // test and "mg" to the stopwords.
    const bool after_vitamin = i > 0 && words[i - 1].starts_with(kVitaminPrefix);
    if (after_vitamin && is_ascii_letter(word[0])) keywords.push_back(word);
  }
  return keywords;
}

}  // namespace tolvaran
