#pragma once
// The words a search takes for a question's phrases, read once when the profile is made: the
// variants of each word that the indexes hold, and for a subject asked by another of its
// entity's names, the entity's own name, which its facts carry.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/answer/question/question_phrase.h"
#include "src/answer/question/question_profile.h"
#include "src/answer/words/word_set.h"
#include "src/modules/knowledge_base.h"
#include "src/search/search_index_set.h"

namespace tolvaran {

// Per word, the words a search accepts in its place: the word, its variants in the indexes and
// its derived forms.
std::vector<WordSet> widen_words(const SearchIndexSet& indexes, std::span<const std::string> words);

// Gives every phrase without variants its variants, and every subject that names its entities
// only by another of their names ("mount everest" for "Everest", "capital of france" for
// "Paris") its entity name. Does nothing when no index can be searched.
void read_searched_words(const KnowledgeBase& base, std::vector<QuestionPhrase>& phrases);

// The profile with each subject that has an entity name asked by that name; none when no
// subject has one.
std::optional<QuestionProfile> asked_by_entity_names(const QuestionProfile& profile);

}  // namespace tolvaran
