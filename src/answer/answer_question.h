#pragma once
// The single entry into question answering: the stages in their fixed order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "src/answer/compose/summary_composition.h"
#include "src/answer/facts/answer_reading.h"
#include "src/answer/map/concept_map.h"
#include "src/answer/facts/question_subject.h"
#include "src/answer/question/question_profile.h"
#include "src/answer/facts/supporting_fact.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

struct Answer {
  std::vector<SummarySection> summary;  // empty unless matched
  std::vector<SupportingFact> supporting_facts;
  ConceptMap concept_map;
  std::vector<std::string> related_questions;
  bool matched = false;  // a stored entity was named and facts were found
  std::optional<std::string> subject;  // resolve_question_subject's for the question
  std::vector<QuestionSubject> subjects;  // the question's subject phrases, in question order
  AnswerReading reading;  // how the answer reads its question, for the layout and the products
};

// Fails only when fact retrieval fails; any question, however odd, gets an answer otherwise.
Result<Answer> answer_question(const KnowledgeBase& kb, std::string_view question, std::uint64_t fact_limit,
                               std::uint64_t related_count);

// The retrieval half alone: entity matching, then fact retrieval with the entities that
// select_retrieval_entities keeps.
Result<std::vector<SupportingFact>> retrieve_question_facts(const KnowledgeBase& kb, std::string_view question,
                                                            std::uint64_t fact_limit);

// The entity named by the question's first subject phrase in some module, else that phrase's
// words; nothing when the question has no subject phrase.
std::optional<std::string> resolve_question_subject(const KnowledgeBase& kb, std::string_view question);
// The same for the question's profile (profile_question).
std::optional<std::string> resolve_question_subject(const KnowledgeBase& kb, const QuestionProfile& profile);

}  // namespace tolvaran
