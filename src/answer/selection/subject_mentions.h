#pragma once
// Whether a text or an entity speaks of what a question names: the one test that the cautions,
// the yes/no verdict and the layout share.
#include <span>
#include <string>
#include <string_view>

#include "src/answer/facts/question_subject.h"

namespace tolvaran {

// Whether a word of a text is the asked word: the same, a word variant, or a derived form of it
// (derived_forms).
bool is_same_word(std::string_view text_word, std::string_view asked_word);

// True when every word of `words` occurs among the text's words, exactly, as a word variant or
// as a derived form (derived_forms); false for an empty list.
bool mentions_all_words(std::string_view text, std::span<const std::string> words);

// Whether the subject names the entity: its words are the entity's name (case and a qualifier
// in parentheses aside), or one of the entities they stand for is a sense of that name.
bool subject_names_entity(const QuestionSubject& subject, std::string_view entity);

}  // namespace tolvaran
