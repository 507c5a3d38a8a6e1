/*
 * Finds the two sides of a comparison by trying one question form after another; the first that
 * yields two non-empty sides wins, and a form that fails lets the next one try. Some forms split
 * the rest of the question at a link word, others grow a side outward from a fixed word until a
 * boundary word stops it. The yes-or-no functions keep no state and work on the tokens afresh at
 * each call.
 */
#include "src/answer/question/compared_sides.h"

#include <algorithm>
#include <string_view>

#include "src/answer/words/aspect_words.h"
#include "src/answer/words/function_words.h"
#include "src/answer/question/question_word_lists.h"
#include "src/answer/words/word_list_tests.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

constexpr auto kVersus = std::to_array<std::string_view>({"vs", "versus"});
constexpr auto kCompare = std::to_array<std::string_view>({"compare", "comparing"});
constexpr auto kCompareLinks = std::to_array<std::string_view>({"and", "with", "to"});
constexpr auto kDiffer = std::to_array<std::string_view>({"differ", "differs", "different"});
using function_words::kAnd;
using function_words::kFrom;
constexpr std::string_view kSame = "same";
constexpr std::string_view kAs = "as";
constexpr auto kSameThingWords = std::to_array<std::string_view>({"thing", "things", "stuff"});
using function_words::kThe;

// These words end a side as it grows, but the word right beside the comparing word is taken
// without this test, so "affect vs effect" keeps both sides whatever lists they are in.
bool is_boundary(const std::string& token) {
  return is_stopword(token) || in_word_list(token, kFillerWords) || in_word_list(token, kAspectWords);
}

// From the token before `at` back to the first boundary word, that token always included.
TokenRange side_before(std::span<const std::string> tokens, std::size_t at) {
  // Needs `at` above 0, or the subtraction wraps around. Callers either search from index 1 or
  // turn away 0 first.
  std::size_t begin = at - 1;
  while (begin > 0 && !is_boundary(tokens[begin - 1])) --begin;
  return {begin, at};
}

// From `at` forward to the first boundary word, that token always included.
TokenRange side_from(std::span<const std::string> tokens, std::size_t at) {
  std::size_t end = at + 1;
  while (end < tokens.size() && !is_boundary(tokens[end])) ++end;
  return {at, end};
}

// Gives the first hit at or after `from`; a start past the end finds nothing.
std::optional<std::size_t> find_word(std::span<const std::string> tokens, std::size_t from, WordList words) {
  for (std::size_t i = from; i < tokens.size(); ++i) {
    if (in_word_list(tokens[i], words)) return i;
  }
  return std::nullopt;
}

// The rest of the question split at a link word: X before it, Y after it.
std::optional<std::array<TokenRange, 2>> split_rest(std::span<const std::string> tokens, std::size_t from,
                                                     WordList links) {
  const std::optional<std::size_t> link = find_word(tokens, from, links);
  // A link word at the very start leaves X empty and one at the very end leaves Y empty; both are
  // refused. With `from` 3, a link at 4 and six tokens, the sides are {3, 4} and {5, 6}.
  if (!link || *link == from || *link + 1 >= tokens.size()) return std::nullopt;
  return std::array<TokenRange, 2>{TokenRange{from, *link}, TokenRange{*link + 1, tokens.size()}};
}

// Returns the token count when only stopwords remain, so callers must check the result before
// using it as an index.
std::size_t skip_stopwords(std::span<const std::string> tokens, std::size_t at) {
  while (at < tokens.size() && is_stopword(tokens[at])) ++at;
  return at;
}

// "is a cold the same as the flu": X before "(the) same", Y after "as". "are a cold and the flu
// the same": X and Y around "and", "the same" ending the question ("at the same time" asks
// something else).
std::optional<std::array<TokenRange, 2>> same_sides(std::span<const std::string> tokens) {
  const auto same = std::find(tokens.begin(), tokens.end(), kSame);
  if (same == tokens.end()) return std::nullopt;
  const auto at = static_cast<std::size_t>(same - tokens.begin());
  // X ends before "the" when it stands there. In "is a cold the same as the flu", "same" is at 4,
  // so `before` is 3, "as" is at 5 and `after` is 7, which gives {2, 3} and {7, 8}.
  const std::size_t before = at > 0 && tokens[at - 1] == kThe ? at - 1 : at;
  // "the same thing as": the word for what is the same says nothing of either side.
  const std::size_t as = at + 2 < tokens.size() && in_word_list(tokens[at + 1], kSameThingWords) ? at + 2 : at + 1;
  if (as < tokens.size() && tokens[as] == kAs) {
    const std::size_t after = skip_stopwords(tokens, as + 1);
    if (before == 0 || after >= tokens.size()) return std::nullopt;
    return std::array<TokenRange, 2>{side_before(tokens, before), side_from(tokens, after)};
  }
  // Without "as", the question must end in "same" with "the" before it; `before == at` means that
  // "the" is absent.
  if (at + 1 != tokens.size() || before == at) return std::nullopt;
  // The search stops at "the same", so a missing "and" comes back as `before` and is refused
  // below. In "are a cold and the flu the same", "and" is at 3 and `second` is 5, giving {2, 3}
  // and {5, 6}.
  const auto link = std::find(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(before), kAnd);
  const auto and_at = static_cast<std::size_t>(link - tokens.begin());
  if (and_at == 0 || and_at >= before) return std::nullopt;
  const std::size_t second = skip_stopwords(tokens, and_at + 1);
  // Only stopwords stand between "and" and "the same", so there is no Y.
  if (second >= before) return std::nullopt;
  return std::array<TokenRange, 2>{side_before(tokens, and_at), side_from(tokens, second)};
}

}  // namespace

std::optional<std::array<TokenRange, 2>> find_compared_sides(std::span<const std::string> tokens) {
  const std::array<std::string_view, 1> and_word = {kAnd};
  if (const auto between = find_word(tokens, 0, std::span<const std::string_view>(&kBetween, 1))) {
    if (auto sides = split_rest(tokens, *between + 1, and_word)) return sides;
  }
  if (const auto compare = find_word(tokens, 0, kCompare)) {
    if (auto sides = split_rest(tokens, *compare + 1, kCompareLinks)) return sides;
  }
  // The search starts at 1 so that a word stands before "vs", and the second test makes sure one
  // follows it.
  if (const auto versus = find_word(tokens, 1, kVersus); versus && *versus + 1 < tokens.size()) {
    return std::array<TokenRange, 2>{side_before(tokens, *versus), side_from(tokens, *versus + 1)};
  }
  // X stops at a boundary word, but Y takes everything after "from". "how does x differ from y"
  // gives {2, 3} and {5, 6}.
  if (const auto differ = find_word(tokens, 1, kDiffer);
      differ && *differ + 2 < tokens.size() && tokens[*differ + 1] == kFrom) {
    return std::array<TokenRange, 2>{side_before(tokens, *differ), TokenRange{*differ + 2, tokens.size()}};
  }
  return same_sides(tokens);
}

bool asks_if_same(std::span<const std::string> tokens) { return same_sides(tokens).has_value(); }

// In "how does x differ from y" the range {3, 4} passes: one word, with a token before it, "from"
// after it and something after that.
bool is_comparing_verb(std::span<const std::string> tokens, TokenRange range) {
  return range.end == range.begin + 1 && range.begin > 0 && range.begin + 2 < tokens.size() &&
         in_word_list(tokens[range.begin], kDiffer) && tokens[range.begin + 1] == kFrom;
}

bool names_compared_side(std::span<const std::string> tokens, TokenRange range) {
  const std::optional<std::array<TokenRange, 2>> sides = find_compared_sides(tokens);
  // An empty range names nothing, though the bounds test below could place it inside a side.
  if (!sides || range.begin >= range.end) return false;
  // The range must fit within a single side. With sides {2, 3} and {5, 6}, the range {5, 6} passes
  // and {2, 6}, which spans both, does not.
  return std::any_of(sides->begin(), sides->end(),
                     [range](const TokenRange& side) { return side.begin <= range.begin && range.end <= side.end; });
}

}  // namespace tolvaran
