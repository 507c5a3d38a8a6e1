/*
 * Reduces statements to sorted sets of word stems and of name-like words, and judges by their
 * overlap whether two statements say the same thing. describe_claim builds both sets together with
 * the trimmed statement and the normalised entity names. is_same_claim first asks for the same
 * parties or identical text, then leaves the wording to is_same_statement. The overlap counts
 * depend on sets that are sorted and free of duplicates, which build_word_set and build_name_set
 * ensure.
 */
#include "src/answer/selection/statement_words.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

#include "base/text/unicode.h"
#include "src/modules/tokenizer.h"
#include "src/search/stemming.h"

namespace tolvaran {
namespace {

// The apostrophe splits words, so "doesn't" arrives as "doesn" and "t".
constexpr std::array<std::string_view, 25> kNegationCues = {
    "no",     "not",    "nor",    "isn",    "don",     "won",     "none",   "aren",  "didn",
    "wasn",   "hasn",   "fail",   "never",  "doesn",   "weren",   "haven",  "fails", "cannot",
    "couldn", "wouldn", "failed", "unable", "neither", "without", "shouldn"};

// Words that soften a claim without changing what it is about.
constexpr std::array<std::string_view, 17> kHedgeWords = {
    "help",  "also",   "said",    "helps",   "might",   "could",    "would",    "often",    "known",
    "shown", "helped", "helping", "usually", "thought", "believed", "reported", "generally"};

constexpr std::size_t kShortestContentWord = 3;
constexpr std::size_t kShortestNameWord = 3;
// Least share of the united words that both statements must hold, so extra words on either side
// lower it.
constexpr float kSameWordsRatio = 0.55f;
// Least share of the smaller name set found in the other, so a statement may add names without
// becoming a different one.
constexpr float kSameNamesRatio = 0.6f;

template <std::size_t N>
bool is_listed(std::string_view word, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// Walks both sets in step, advancing past the smaller word each time; unsorted input would make it
// miss matches.
std::size_t count_common(const SortedWords& a, const SortedWords& b) {
  std::size_t common = 0;
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() && j != b.end()) {
    if (*i < *j) {
      ++i;
    } else if (*j < *i) {
      ++j;
    } else {
      ++common;
      ++i;
      ++j;
    }
  }
  return common;
}

bool holds(const SortedWords& words, std::string_view word) {
  return std::binary_search(words.begin(), words.end(), word, std::less<>());
}

SortedWords sort_distinct(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

// The word must not be empty, because front() is read unchecked; build_name_set tests the length
// first. A leading digit counts as a name, so figures such as years are compared too.
bool starts_like_name(std::string_view word) {
  const auto first = static_cast<unsigned char>(word.front());
  if (first >= '0' && first <= '9') return true;
  return is_uppercase(decode_utf8(word, 0).code_point);
}

std::string entity_key(std::string_view name) { return to_lower(trim_white_space(name)); }

}  // namespace

std::vector<std::string> collect_content_words(std::string_view text) {
  const std::string lowered = to_lower(text);
  std::vector<std::string> stems;
  bool negated = false;
  WordCursor cursor(lowered);
  while (std::optional<std::string> word = next_word(cursor)) {
    // Cues come before stopwords: "no" and "not" are both.
    if (is_listed(*word, kNegationCues)) {
      negated = true;
      continue;
    }
    if (word->size() < kShortestContentWord || is_stopword(*word) || is_listed(*word, kHedgeWords)) continue;
    stems.push_back(stem_word(*word));
  }
  // One marker stands for any number of cues, so a double negation still counts as negated. It
  // joins the stems and therefore also counts in the overlap of two negated statements.
  if (negated) stems.emplace_back(kNegationMarker);
  return stems;
}

SortedWords build_word_set(std::vector<std::string> words) { return sort_distinct(std::move(words)); }

SortedWords build_name_set(std::string_view text) {
  std::vector<std::string> names;
  // Reads the original text, not a lowered copy, because the capital is what marks a name. A
  // statement's capitalised first word therefore passes too, unless it is short or a stopword.
  WordCursor cursor(text);
  while (std::optional<std::string> word = next_word(cursor)) {
    std::string lowered = to_lower(*word);
    if (lowered.size() < kShortestNameWord || is_stopword(lowered) || !starts_like_name(*word)) continue;
    names.push_back(std::move(lowered));
  }
  return sort_distinct(std::move(names));
}

bool is_same_statement(const SortedWords& words_a, const SortedWords& words_b, const SortedWords& names_a,
                       const SortedWords& names_b) {
  // Statements of opposite polarity are never the same, however many words they share.
  if (holds(words_a, kNegationMarker) != holds(words_b, kNegationMarker)) return false;
  if (words_a.empty() || words_b.empty()) return false;

  const std::size_t common = count_common(words_a, words_b);
  // The size of the union, both sizes less the shared words. Sets of 5 and 6 words with 4 in
  // common unite to 7, and 4/7 is about 0.57, which passes; with 3 in common it is 3/8, which
  // fails.
  const std::size_t united =
      std::max(words_a.size(), words_b.size()) + std::min(words_a.size(), words_b.size()) - common;
  if (united == 0) return false;
  if (static_cast<float>(common) / static_cast<float>(united) < kSameWordsRatio) return false;

  // Names can only separate statements when both have some. With 3 and 5 names, 2 in common give
  // 2/3 and pass; 1 gives 1/3 and fails.
  if (names_a.empty() || names_b.empty()) return true;
  const std::size_t common_names = count_common(names_a, names_b);
  const std::size_t fewer_names = std::min(names_a.size(), names_b.size());
  return static_cast<float>(common_names) / static_cast<float>(fewer_names) >= kSameNamesRatio;
}

ClaimWords describe_claim(std::string_view statement, std::string_view subject, std::string_view object) {
  return ClaimWords{.statement = std::string(trim_white_space(statement)),
                    .words = build_word_set(collect_content_words(statement)),
                    .names = build_name_set(statement),
                    .subject = entity_key(subject),
                    .object = entity_key(object)};
}

bool is_same_claim(const ClaimWords& a, const ClaimWords& b) {
  // A fact that joins an entity to itself ("Big is another word for large") names no parties
  // that another fact could share: only its own statement restates it.
  const auto joins_itself = [](const ClaimWords& claim) { return !claim.subject.empty() && claim.subject == claim.object; };
  // The parties match in either order, so a link stated from its other end can still be the same
  // claim. Two claims that both lack subject and object also match here, which leaves the decision
  // to their wording.
  const bool same_parties = !joins_itself(a) && !joins_itself(b) &&
                            ((a.subject == b.subject && a.object == b.object) ||
                             (a.subject == b.object && a.object == b.subject));
  return (same_parties || a.statement == b.statement) && is_same_statement(a.words, b.words, a.names, b.names);
}

}  // namespace tolvaran
