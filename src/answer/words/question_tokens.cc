/*
 * Splits a question into lower-cased words, resolving contractions on the whole text before the
 * tokenizer's cursor runs over it. The capped and the uncapped reading share one loop and differ
 * only in where it stops.
 */
#include "src/answer/words/question_tokens.h"

#include <limits>
#include <optional>
#include <utility>

#include "base/text/unicode.h"
#include "src/answer/words/contractions.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {

namespace {

// "all right" is "alright" spelled as two words: one word of leave ("is it all right to ...").
constexpr std::string_view kAll = "all";
constexpr std::string_view kRight = "right";
constexpr std::string_view kAlright = "alright";

std::vector<std::string> first_words(std::string_view question, std::size_t limit) {
  const std::string text = resolve_contractions(to_lower(question));
  std::vector<std::string> tokens;
  WordCursor cursor(text);
  while (tokens.size() < limit) {
    std::optional<std::string> word = next_word(cursor);
    if (!word) break;
    // The merge rewrites an "all" that is already stored, so "is it all right" gives is, it,
    // alright. When "all" is the token that reaches the limit, the loop ends before "right" is
    // read and "all" stays.
    if (*word == kRight && !tokens.empty() && tokens.back() == kAll) {
      tokens.back() = kAlright;
      continue;
    }
    tokens.push_back(std::move(*word));
  }
  return tokens;
}

}  // namespace

std::vector<std::string> question_tokens(std::string_view question) {
  return first_words(question, kQuestionTokenLimit);
}

std::vector<std::string> question_words(std::string_view question) {
  return first_words(question, std::numeric_limits<std::size_t>::max());
}

std::string join_tokens(std::span<const std::string> tokens) {
  std::string text;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) text += ' ';
    text += tokens[i];
  }
  return text;
}

}  // namespace tolvaran
