#include "src/answer/question_tokens.h"

#include <optional>
#include <utility>

#include "base/text/unicode.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {

std::vector<std::string> question_tokens(std::string_view question) {
  // The same words as tokenize(), without collecting those past the limit of a long text.
  const std::string lowered = to_lower(question);
  std::vector<std::string> tokens;
  WordCursor cursor(lowered);
  while (tokens.size() < kQuestionTokenLimit) {
    std::optional<std::string> word = next_word(cursor);
    if (!word) break;
    tokens.push_back(std::move(*word));
  }
  return tokens;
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
