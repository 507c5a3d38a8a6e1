/*
 * Gives the words that no subject phrase covers a phrase of their own, weighted by the part each
 * plays in the question. If the list still has no subject after that, the strongest phrases are
 * made subjects. Promotion compares the weights of the whole list, so it has to run after the
 * leftover words are added.
 */
#include "src/answer/question/leftover_phrases.h"

#include <algorithm>

#include "src/answer/words/aspect_words.h"
#include "src/answer/question/phrase_weights.h"
#include "src/answer/question/question_frame_words.h"
#include "src/answer/question/question_word_lists.h"
#include "src/answer/words/word_list_tests.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// Compares with one-word phrases only: a repeated word is added once, while a word that also
// occurs inside a longer phrase can still get its own.
bool is_one_word_phrase(const std::vector<QuestionPhrase>& phrases, const std::string& token) {
  return std::any_of(phrases.begin(), phrases.end(), [&token](const QuestionPhrase& phrase) {
    return phrase.words.size() == 1 && phrase.words.front() == token;
  });
}

float leftover_weight(std::span<const std::string> tokens, std::size_t index,
                      const std::optional<RelationPhrase>& relation, const std::vector<bool>& verbs) {
  // The question's verb says how its subjects relate, as the relation words do.
  if ((relation && relation->covers(index)) || (index < verbs.size() && verbs[index])) return kRelationWordWeight;
  const std::string& token = tokens[index];
  if (in_word_list(token, kFillerWords) || in_word_list(token, kAspectWords)) return kFillerWordWeight;
  // Must be asked before the general frame test, or a time word that passes both would drop to
  // filler weight.
  if (is_time_of_frame(tokens, index)) return kContentWordWeight;
  if (frames_question(tokens, index)) return kFillerWordWeight;
  return kContentWordWeight;
}

bool has_weight_at_least(const std::vector<QuestionPhrase>& phrases, float threshold) {
  return std::any_of(phrases.begin(), phrases.end(),
                     [threshold](const QuestionPhrase& phrase) { return phrase.weight >= threshold; });
}

}  // namespace

void add_leftover_phrases(std::span<const std::string> tokens, const std::optional<RelationPhrase>& relation,
                          const std::vector<bool>& covered, const std::vector<bool>& verbs,
                          std::vector<QuestionPhrase>& phrases) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i < covered.size() && covered[i]) continue;
    const std::string& token = tokens[i];
    if (is_stopword(token) || is_one_word_phrase(phrases, token)) continue;
    // The limit counts the subject phrases already in the list too. Once it is reached, the
    // remaining words of the question are dropped.
    if (phrases.size() >= kLeftoverPhraseLimit) return;
    phrases.push_back(QuestionPhrase{.words = {token},
                                     .alternatives = {},
                                     .position = i,
                                     .weight = leftover_weight(tokens, i, relation, verbs),
                                     .is_subject = false});
  }
}

// One existing subject is enough to leave the list as it is. Otherwise all phrases that reach the
// threshold are promoted, so a question can gain several subjects at once.
void promote_subject_phrases(std::vector<QuestionPhrase>& phrases) {
  if (std::any_of(phrases.begin(), phrases.end(), [](const QuestionPhrase& phrase) { return phrase.is_subject; }))
    return;
  // Stays at zero when the list has neither content nor relation weight, so that a question made
  // up of filler words still gets subjects.
  float threshold = 0.0f;
  if (has_weight_at_least(phrases, kContentWordWeight)) {
    threshold = kContentWordWeight;
  } else if (has_weight_at_least(phrases, kRelationWordWeight)) {
    threshold = kRelationWordWeight;
  }
  for (QuestionPhrase& phrase : phrases) {
    if (phrase.weight < threshold) continue;
    phrase.is_subject = true;
    // Promoted phrases lose their leftover weight and count as much as each other.
    phrase.weight = kSubjectPhraseWeight;
  }
}

}  // namespace tolvaran
