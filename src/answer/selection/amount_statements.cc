/*
 * Splits the statement into words with the tokenizer and hands them as a span to the word-level
 * states_amount, which decides.
 */
#include "src/answer/selection/amount_statements.h"

#include <string>
#include <vector>

#include "src/answer/words/amount_words.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {

bool states_amount(std::string_view statement) {
  const std::vector<std::string> words = tokenize(statement);
  return states_amount(std::span<const std::string>(words));
}

}  // namespace tolvaran
