/*
 * Judges a text token by token, so one token outside both word lists is enough to reject it.
 */
#include "src/answer/words/aspect_words.h"

#include <algorithm>
#include <string>
#include <vector>

#include "src/answer/words/word_list_tests.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {

bool is_aspect_word(std::string_view text) {
  const std::vector<std::string> tokens = tokenize(text);
  // all_of holds for an empty list, so a text without tokens needs its own test.
  return !tokens.empty() && std::all_of(tokens.begin(), tokens.end(), [](const std::string& token) {
    return in_word_list(token, kAspectWords) || is_stopword(token);
  });
}

}  // namespace tolvaran
