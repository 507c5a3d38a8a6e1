#pragma once
// The last step of keyword retrieval: statement-group texts for the leading scored facts, at
// most `limit` distinct claims with every restatement of them, and the kept facts emitted
// with the other members of their statement groups.
#include <cstddef>
#include <span>
#include <vector>

#include "src/answer/question/question_phrase.h"
#include "src/answer/facts/supporting_fact.h"
#include "src/answer/scoring/scored_fact.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

// Scored facts considered per unit of the limit, for groups and for selection.
inline constexpr std::size_t kScoredFactsPerClaim = 6;
// Member places examined when a kept fact's group is expanded.
inline constexpr std::size_t kMaxExpandedMembers = 40;

// `scored` is sorted by score, best first. Returns the kept facts in order, each built with
// its source and followed by the not yet emitted members of its group; a member carries the
// kept fact's statement, subject, relation, object and score. A group shows its own text unless
// a member's own statement names more of `phrases` (the question's phrases, their alternatives
// widened) than it: that member's statement is then the group's, and its source comes first.
// Never fails.
std::vector<SupportingFact> select_answer_facts(const KnowledgeBase& kb, std::vector<ScoredFact> scored,
                                                std::size_t limit, std::span<const QuestionPhrase> phrases = {});

}  // namespace tolvaran
