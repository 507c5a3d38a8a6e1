#include "src/answer/question/remedy_flag.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <cstddef>

#include "src/answer/words/aspect_words.h"
#include "src/answer/question/question_frame.h"
#include "src/answer/question/question_word_lists.h"
#include "src/answer/words/word_list_tests.h"

namespace tolvaran {
namespace {

constexpr auto kUsingVerbs = std::to_array<std::string_view>({"use", "try"});
constexpr auto kAskers = std::to_array<std::string_view>({"should", "can", "could", "do", "must"});
constexpr auto kAskingPronouns = std::to_array<std::string_view>({"i", "we", "you"});
constexpr std::string_view kWhatWord = "what";
constexpr std::string_view kToWord = "to";

// "what should i take", "what can we use", "what to try", "what should i give him": the question
// asks for something to take, wherever its subject stands ("i have a cold, what should i take").
bool asks_what_to_take(std::span<const std::string> tokens) {
  for (std::size_t i = 2; i < tokens.size(); ++i) {
    if (!is_taking_verb(tokens[i]) && !in_word_list(tokens[i], kUsingVerbs)) continue;
    if (tokens[i - 2] == kWhatWord && tokens[i - 1] == kToWord) return true;
    if (i >= 3 && tokens[i - 3] == kWhatWord && in_word_list(tokens[i - 2], kAskers) &&
        in_word_list(tokens[i - 1], kAskingPronouns))
      return true;
  }
  return false;
}

}  // namespace

bool seeks_remedy(std::span<const std::string> tokens, std::span<const QuestionPhrase> phrases) {
  const QuestionPhrase* subject = nullptr;
  for (const QuestionPhrase& phrase : phrases) {
    if (!phrase.is_subject) continue;
    if (subject != nullptr) return false;
    subject = &phrase;
  }
  if (subject == nullptr) return false;
  const auto before = tokens.first(static_cast<std::size_t>(std::min<std::uint64_t>(subject->position, tokens.size())));
  if (has_word_from(before, kAspectWords)) return false;
  return has_word_from(before, kHelpWords) || asks_what_to_take(tokens);
}

}  // namespace tolvaran
