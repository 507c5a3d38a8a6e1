#pragma once
// The entities that an answer's cautions warn about beside what the question names: "can I take
// ginger with warfarin" names warfarin, and a caution that ginger interacts with warfarin makes
// ginger one. Nothing is offered for sale for them beside the answer.
#include <span>
#include <string>
#include <vector>

#include "src/answer/facts/question_subject.h"
#include "src/answer/facts/supporting_fact.h"

namespace tolvaran {

// For each fact with a caution relation whose one end a subject names (its words or an entity
// they stand for, case and a qualifier aside), the other end's name; each name once, in fact order.
std::vector<std::string> find_cautioned_entities(std::span<const SupportingFact> facts,
                                                 std::span<const QuestionSubject> subjects);

}  // namespace tolvaran
