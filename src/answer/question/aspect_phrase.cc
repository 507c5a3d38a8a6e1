/*
 * Builds the extra phrase for risk and amount questions. Its one visible word, "side" or "dose",
 * is only a label for the whole list of accepted words, which goes in as that word's alternatives.
 */
#include "src/answer/question/aspect_phrase.h"

#include <string>
#include <string_view>

#include "src/answer/question/phrase_weights.h"
#include "src/answer/question/question_word_lists.h"
#include "src/answer/words/word_list_tests.h"
#include "src/answer/words/amount_words.h"

namespace tolvaran {
namespace {

QuestionPhrase phrase_of(std::string_view word, WordList accepted, std::size_t token_count) {
  WordSet alternatives;
  for (std::string_view w : accepted) alternatives.emplace(w);
  QuestionPhrase phrase;
  phrase.words.emplace_back(word);
  phrase.alternatives.push_back(std::move(alternatives));
  // One past the last token index: six tokens hold positions 0 to 5, so this phrase gets 6 and
  // shares its place with none.
  phrase.position = token_count;
  phrase.weight = kAspectPhraseWeight;
  phrase.is_subject = false;
  return phrase;
}

}  // namespace

std::optional<QuestionPhrase> make_aspect_phrase(QuestionIntent intent, std::size_t token_count) {
  switch (intent) {
    case QuestionIntent::Risk:
      return phrase_of("side", kRiskAspectWords, token_count);
    case QuestionIntent::Amount:
      return phrase_of("dose", kAmountUnitWords, token_count);
    default:
      return std::nullopt;
  }
}

}  // namespace tolvaran
