/*
 * Finds the question's single subject phrase, then judges only the words in front of it, where one
 * aspect word outweighs help words.
 */
#include "src/answer/remedy_flag.h"

#include <algorithm>
#include <cstddef>

#include "src/answer/aspect_words.h"
#include "src/answer/question_word_lists.h"
#include "src/answer/word_list_tests.h"

namespace tolvaran {

bool seeks_remedy(std::span<const std::string> tokens, std::span<const QuestionPhrase> phrases) {
  const QuestionPhrase* subject = nullptr;
  for (const QuestionPhrase& phrase : phrases) {
    if (!phrase.is_subject) continue;
    if (subject != nullptr) return false;
    subject = &phrase;
  }
  if (subject == nullptr) return false;
  // The cap keeps first() within the span: a position of 7 among 5 tokens takes all 5.
  const auto before = tokens.first(static_cast<std::size_t>(std::min<std::uint64_t>(subject->position, tokens.size())));
  return !has_word_from(before, kAspectWords) && has_word_from(before, kHelpWords);
}

}  // namespace tolvaran
