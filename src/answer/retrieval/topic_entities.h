#pragma once
// Which matched entities an answer is about.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/facts/entity_ref.h"
#include "src/answer/question/question_frame.h"
#include "src/answer/question/relation_phrase.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

// Positions into `names` (the names of the matched entities, in match order): none for no
// names; position 0 for one name; otherwise the names that are not aspect words, or every
// position when all of them are.
std::vector<std::size_t> select_topic_entities(std::span<const std::string> names);

// The matched entities that facts are read for: those of the matches that still give a subject
// phrase (not an aspect match such as "benefits", not only filler such as "difference" or
// "between", and not the question's verb), distinct and in first-seen order. When no match gives one, every matched entity,
// as match_question_entities returns them. Without this, the facts of a set-aside word fill the
// fact limit and push out those of the question's subject.
std::vector<EntityRef> select_retrieval_entities(const KnowledgeBase& base, std::string_view question);

// The same from the question's tokens (question_tokens), their entity matches (match_entities)
// and relation phrase (find_relation_phrase).
std::vector<EntityRef> select_retrieval_entities(const KnowledgeBase& base, std::span<const std::string> tokens,
                                                 std::span<const EntityMatch> matches,
                                                 const std::optional<RelationPhrase>& relation);
// The same in the question of that frame (read_frame): the people around it name no entity
// whose facts are read.
std::vector<EntityRef> select_retrieval_entities(const KnowledgeBase& base, std::span<const std::string> tokens,
                                                 std::span<const EntityMatch> matches,
                                                 const std::optional<RelationPhrase>& relation,
                                                 const QuestionFrame& frame);

}  // namespace tolvaran
