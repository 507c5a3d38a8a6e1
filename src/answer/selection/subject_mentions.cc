/*
 * Compares words of a text with asked words, and a question's subject with an entity.
 * mentions_all_words tokenizes the text once and tries is_same_word on its words for each wanted
 * one, stopping at the first that finds no match. subject_names_entity works on whole lower-cased
 * names instead.
 */
#include "src/answer/selection/subject_mentions.h"

#include <algorithm>
#include <vector>

#include "base/text/unicode.h"
#include "src/answer/question/derived_forms.h"
#include "src/answer/scoring/name_words.h"
#include "src/modules/tokenizer.h"
#include "src/search/word_variants.h"

namespace tolvaran {

bool is_same_word(std::string_view text_word, std::string_view asked_word) {
  if (text_word == asked_word || is_word_variant(text_word, asked_word)) return true;
  // Forms are derived from the text's word only, so the order of the arguments matters.
  const std::vector<std::string_view> forms = derived_forms(text_word);
  return std::find(forms.begin(), forms.end(), asked_word) != forms.end();
}

bool mentions_all_words(std::string_view text, std::span<const std::string> words) {
  // all_of holds for an empty range, so without this an empty list would count as mentioned.
  if (words.empty()) return false;
  const std::vector<std::string> text_words = tokenize(text);
  return std::all_of(words.begin(), words.end(), [&text_words](const std::string& wanted) {
    return std::any_of(text_words.begin(), text_words.end(),
                       [&wanted](const std::string& w) { return is_same_word(w, wanted); });
  });
}

bool subject_names_entity(const QuestionSubject& subject, std::string_view entity) {
  const std::string key = to_lower(without_qualifier(entity));
  // An empty key would otherwise equal a subject that has no words.
  if (key.empty()) return false;
  if (to_lower(subject.words) == key) return true;
  return std::any_of(subject.entity_names.begin(), subject.entity_names.end(),
                     [&key](const std::string& name) { return names_sense_of(name, key); });
}

}  // namespace tolvaran
