#include "src/answer/question/contents_question.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "src/answer/words/function_words.h"
#include "src/answer/question/phrase_weights.h"
#include "src/answer/question/question_word_lists.h"
#include "src/answer/question/subject_phrases.h"
#include "src/answer/words/word_list_tests.h"

namespace tolvaran {
namespace {

using function_words::kWhat;
constexpr std::string_view kIn = "in";
constexpr std::string_view kMade = "made";
constexpr auto kDoForms = std::to_array<std::string_view>({"does", "do"});
constexpr auto kContainWords = std::to_array<std::string_view>({"contain"});
constexpr auto kIngredientLinks = std::to_array<std::string_view>({"of", "in"});

// Where the holder stands in a question of one of the forms, and the form's own word, if it
// has one that a module may name ("made", "ingredients").
struct ContentsForm {
  TokenRange holder;
  std::optional<std::size_t> form_word;
};

std::optional<ContentsForm> find_contents_form(std::span<const std::string> tokens) {
  const std::size_t n = tokens.size();
  if (n >= 4 && tokens[0] == kWhat) {
    // "what is in spinach"
    if (in_word_list(tokens[1], kCopulas) && tokens[2] == kIn) return ContentsForm{{3, n}, std::nullopt};
    // "what does spinach contain"
    if (in_word_list(tokens[1], kDoForms) && in_word_list(tokens[n - 1], kContainWords))
      return ContentsForm{{2, n - 1}, n - 1};
    // "what is spinach made of"
    if (n >= 5 && in_word_list(tokens[1], kCopulas) && tokens[n - 2] == kMade && in_word_list(tokens[n - 1], kMadeLinks))
      return ContentsForm{{2, n - 2}, n - 2};
  }
  // "ingredients of hummus", "what are the ingredients in hummus"
  for (std::size_t i = 0; i + 2 < n; ++i) {
    if (in_word_list(tokens[i], kIngredientWords) && in_word_list(tokens[i + 1], kIngredientLinks))
      return ContentsForm{{i + 2, n}, i};
  }
  return std::nullopt;
}

}  // namespace

void read_contents_question(std::span<const std::string> tokens, QuestionProfile& profile) {
  const std::optional<ContentsForm> form = find_contents_form(tokens);
  if (!form) return;
  const auto is_holder = [&form](const QuestionPhrase& phrase) {
    return phrase.is_subject && phrase.position >= form->holder.begin && phrase.position < form->holder.end;
  };
  if (std::none_of(profile.phrases.begin(), profile.phrases.end(), is_holder)) return;
  profile.asks_contents = true;
  if (!form->form_word) return;
  for (QuestionPhrase& phrase : profile.phrases) {
    if (!phrase.is_subject || phrase.position != *form->form_word) continue;
    phrase.is_subject = false;
    phrase.weight = kFillerWordWeight;
  }
}

}  // namespace tolvaran
