#pragma once
// "What's in spinach?": a question that asks what its subject holds (asks_contents) leads with
// the facts in which the subject holds something ("Spinach contains iron"), before what it is.
#include <vector>

#include "src/answer/question/question_profile.h"
#include "src/answer/scoring/scored_fact.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

// Raises the coverage of the facts whose holder (the subject of a holding relation, the object
// of a held one: is_holding_relation, is_held_relation) is named by a subject phrase, a
// qualifier in parentheses aside, by enough to lead every other fact also once the citations
// add their evidence bonus; then orders the facts by score again. Their own order stays.
// Does nothing unless the profile asks for contents and some fact gives them. `scored` is in
// score order.
void lead_with_contents(std::vector<ScoredFact>& scored, const QuestionProfile& profile);

// "Foods high in iron": of the facts that say what holds something, those whose holder the
// modules know as a thing taken (find_phrase_kind: spinach, not steel) lead. Does nothing unless
// the profile asks for such holders. `scored` is in score order.
void lead_with_taken_holders(std::vector<ScoredFact>& scored, const QuestionProfile& profile,
                               const KnowledgeBase& kb);

}  // namespace tolvaran
