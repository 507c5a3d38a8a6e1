/*
 * Linear scans over short lists, with in_word_list as the one comparison that both token tests
 * share.
 */
#include "src/answer/words/word_list_tests.h"

#include <algorithm>
#include <cstddef>

namespace tolvaran {

bool in_word_list(std::string_view word, WordList list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

bool has_word_from(std::span<const std::string> tokens, WordList list) {
  return std::any_of(tokens.begin(), tokens.end(),
                     [list](const std::string& token) { return in_word_list(token, list); });
}

bool has_word_pair(std::span<const std::string> tokens, std::string_view word, WordList followers) {
  // Writing i + 1 < size() keeps tokens[i + 1] in range, and with no tokens it is false at once,
  // where size() - 1 would wrap.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i] == word && in_word_list(tokens[i + 1], followers)) return true;
  }
  return false;
}

}  // namespace tolvaran
