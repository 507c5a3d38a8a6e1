#pragma once
// Profiling a question: its subject phrases and weighted leftover words, the relation it names,
// whether it asks what helps its subject, and the kind of answer it wants.
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "src/answer/question_profile.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

// Never fails: an empty or odd question gives an empty profile of intent General. Only the
// first 96 tokens of the question are read.
QuestionProfile profile_question(const KnowledgeBase& base, std::string_view question);

// The subject phrases, by position (phrases at one position in list order). The references
// point into `phrases`.
std::vector<std::reference_wrapper<const QuestionPhrase>> select_subject_phrases(
    std::span<const QuestionPhrase> phrases);

}  // namespace tolvaran
