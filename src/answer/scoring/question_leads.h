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

// In a question about risks (not comparing two things), the cautions about what it asks about
// lead, then that thing's other facts, then facts about other things. What it asks about is its
// first subject when it names two or more ("Is chamomile safe during pregnancy": "Ginger may
// ease nausea in early pregnancy" comes after every fact about chamomile), else its one subject.
// `scored` is in score order.
void lead_with_cautions(std::vector<ScoredFact>& scored, const QuestionProfile& profile);

// "What does ubiquitous mean": the sense asked is filed under another of its words
// ("omnipresent"), by which its facts speak of it. In a question of what one word is, the fact
// that the asked word is another word for that name ("Omnipresent is another word for
// ubiquitous") leads when a fact before it speaks of the sense by that name alone, so that the
// facts after it read as about the word asked. `scored` is in score order.
void lead_with_entity_name(std::vector<ScoredFact>& scored, const QuestionProfile& profile);

}  // namespace tolvaran
