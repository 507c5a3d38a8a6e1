#include "src/answer/question/remedy_flag.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <cstddef>
#include <vector>

#include "src/answer/words/aspect_words.h"
#include "src/answer/words/function_words.h"
#include "src/answer/question/question_frame.h"
#include "src/answer/question/question_word_lists.h"
#include "src/answer/words/word_list_tests.h"
#include "src/modules/tokenizer.h"
#include "src/answer/words/word_classes.h"

namespace tolvaran {
namespace {

constexpr auto kUsingVerbs = std::to_array<std::string_view>({"use", "try"});
constexpr auto kAskers = std::to_array<std::string_view>({"should", "can", "could", "would", "do", "must"});
using word_classes::kPersonPronouns;
constexpr std::string_view kWhatWord = "what";
constexpr std::string_view kToWord = "to";
constexpr std::string_view kDoWord = "do";
// Words after a condition that ask what helps it: "anything that helps", "anything herbal", "what
// works", "what supplement?". Nouns of advice ("any ideas?") and of remedies ("any natural
// remedy") ask so too.
constexpr auto kHelpAfterWords =
    std::to_array<std::string_view>({"help", "helps", "natural", "herbal", "works", "option", "options", "settle",
                                     "settles", "soothe", "soothes", "supplement", "supplements"});

// Pronouns that stand for the trouble just told: "whats good for that".
constexpr auto kToldTroublePronouns = std::to_array<std::string_view>({"that", "it", "this"});

// "anything that helps", "any ideas?", "suggestions?", "anything i can take", and something asked
// for the trouble: "anything for that?".
bool asks_help_after(std::span<const std::string> tokens) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (in_word_list(tokens[i], word_classes::kSomethingPronouns) && tokens[i + 1] == function_words::kFor) return true;
    // "whats good for that", "what's best for it": help for the trouble just told.
    if (i + 2 < tokens.size() && in_word_list(tokens[i], kHelpWords) && tokens[i + 1] == function_words::kFor &&
        in_word_list(tokens[i + 2], kToldTroublePronouns))
      return true;
  }
  // "..., whats good?", "what's best": a word of help that ends the question after what asks.
  if (tokens.size() >= 2 && in_word_list(tokens.back(), kHelpWords)) {
    std::size_t at = tokens.size() - 2;
    if (at > 0 && in_word_list(tokens[at], kCopulas)) --at;
    if (in_word_list(tokens[at], word_classes::kQuestionWords)) return true;
  }
  return has_word_from(tokens, kHelpAfterWords) || has_word_from(tokens, word_classes::kAdviceNouns) ||
         has_word_from(tokens, word_classes::kRemedyNouns) ||
         std::any_of(tokens.begin(), tokens.end(), [](const std::string& token) { return is_taking_verb(token); });
}

// "what should i take", "what can we use", "what to try", "what should i give him": the question
// asks for something to take, wherever its subject stands ("i have a cold, what should i take").
// "what should i", "what can she": a question word, an asker and a person before token i.
bool asked_by_whom_at(std::span<const std::string> tokens, std::size_t i) {
  return i >= 3 && tokens[i - 3] == kWhatWord && in_word_list(tokens[i - 2], kAskers) &&
         in_word_list(tokens[i - 1], kPersonPronouns);
}

bool asks_what_to_take(std::span<const std::string> tokens) {
  for (std::size_t i = 2; i < tokens.size(); ++i) {
    if (!is_taking_verb(tokens[i]) && !in_word_list(tokens[i], kUsingVerbs)) continue;
    if ((tokens[i - 2] == kWhatWord && tokens[i - 1] == kToWord) || asked_by_whom_at(tokens, i)) return true;
  }
  return false;
}

// "what should i pack", "what could she bring", "what can i add", "what would you suggest",
// "what can i do": for a condition, what to act with, whatever the verb.
bool asks_what_to_act_with(std::span<const std::string> tokens) {
  for (std::size_t i = 3; i < tokens.size(); ++i) {
    if (asked_by_whom_at(tokens, i) && (!is_stopword(tokens[i]) || tokens[i] == kDoWord)) return true;
  }
  return false;
}

}  // namespace

bool seeks_remedy(std::span<const std::string> tokens, std::span<const QuestionPhrase> phrases, bool help_after) {
  std::vector<const QuestionPhrase*> subjects;
  for (const QuestionPhrase& phrase : phrases) {
    if (phrase.is_subject) subjects.push_back(&phrase);
  }
  if (subjects.empty()) return false;
  std::sort(subjects.begin(), subjects.end(),
            [](const QuestionPhrase* a, const QuestionPhrase* b) { return a->position < b->position; });
  // Subjects with only function words between them name one trouble together, as its words do
  // where no module holds them as one ("calf cramps", "a runny nose", "sick to my stomach");
  // joined by "and" or "or" they are two.
  bool one_trouble = true;
  for (std::size_t s = 1; s < subjects.size() && one_trouble; ++s) {
    const std::size_t from = std::min<std::size_t>(subjects[s - 1]->position + subjects[s - 1]->words.size(), tokens.size());
    const std::size_t to = std::min<std::size_t>(subjects[s]->position, tokens.size());
    for (std::size_t i = from; i < to; ++i) {
      if (!is_stopword(tokens[i]) || tokens[i] == function_words::kAnd || tokens[i] == function_words::kOr) one_trouble = false;
    }
  }
  const auto at = static_cast<std::size_t>(std::min<std::uint64_t>(subjects.front()->position, tokens.size()));
  const auto before = tokens.first(at);
  if (has_word_from(before, kAspectWords)) return false;
  // Troubles that may all be conditions may be two: "what helps when you feel jittery and tense".
  if ((one_trouble || help_after) && (has_word_from(before, kHelpWords) || asks_what_to_take(tokens))) return true;
  if (!help_after) return false;
  if (asks_what_to_act_with(tokens)) return true;
  // "a cold, anything that helps", "leg cramps every winter, what natural remedies work",
  // "tendonitis in my elbow, what helps the swelling": the help asked after the trouble is first
  // named, once nothing else is asked about it.
  const QuestionPhrase& first = *subjects.front();
  const auto after = tokens.subspan(std::min<std::size_t>(first.position + first.words.size(), tokens.size()));
  return !has_word_from(after, kAspectWords) && asks_help_after(after);
}

bool tells_trouble(std::span<const std::string> tokens, bool asks, std::span<const QuestionPhrase> condition_phrases) {
  if (asks || has_word_from(tokens, word_classes::kQuestionWords) || has_word_from(tokens, kAspectWords)) return false;
  const auto condition = std::find_if(condition_phrases.begin(), condition_phrases.end(),
                                      [](const QuestionPhrase& phrase) { return phrase.is_subject; });
  if (condition == condition_phrases.end()) return false;
  const std::size_t begin = std::min<std::size_t>(condition->position, tokens.size());
  const std::size_t end = std::min<std::size_t>(begin + condition->words.size(), tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if ((i < begin || i >= end) && !is_stopword(tokens[i])) return true;
  }
  return false;
}

}  // namespace tolvaran
