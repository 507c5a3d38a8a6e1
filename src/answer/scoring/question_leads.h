#pragma once
// Which facts lead an answer when scores alone would let a fact about something else lead:
// facts that name more of what the question asks about, and, in a question about risks, facts
// about its first subject. Each rule raises the coverage of the facts it puts first by enough
// to lead also once the citations add their evidence bonus, then orders by score again.
#include <vector>

#include "src/answer/question/question_profile.h"
#include "src/answer/scoring/scored_fact.h"

namespace tolvaran {

// "Why do I feel tired and look pale": a fact that names two or more of the question's subject
// phrases and content words ("Too little iron leads to anemia, with tiredness and pale skin")
// comes before every fact that names one. Does nothing for a two-sided question, which leads
// with each side, a copular one ("is a shark a fish"), which asks what its first subject is,
// or one that names fewer than two things. `scored` is in score order.
void lead_with_most_named(std::vector<ScoredFact>& scored, const QuestionProfile& profile);

// "Is chamomile safe during pregnancy": in a question about risks with two or more subject
// phrases (not comparing them), a fact about something else that shares the circumstance
// ("Ginger may ease nausea in early pregnancy") never leads while a fact names the first
// subject: the best of those is raised to lead. `scored` is in score order.
void lead_with_first_subject(std::vector<ScoredFact>& scored, const QuestionProfile& profile);

}  // namespace tolvaran
