#pragma once
// Two-sided questions ("the difference between a crocodile and an alligator", "x vs y") answer
// with both sides, each in its main sense: the sense whose facts join it to the other side
// (the alligator that is a crocodilian reptile, like the crocodile), else the sense the word
// itself names, before rarer senses (the alligator that is a leather).
#include <vector>

#include "src/answer/question/question_profile.h"
#include "src/answer/scoring/scored_fact.h"

namespace tolvaran {

// Raises the coverage (and so the score) of the facts that name a side in its main sense, more
// for those that also join the other side, and most for the best fact of each side, so that
// both sides lead the answer; then orders the facts by score again. `scored` is in score order.
// Does nothing unless the profile is two-sided.
void lead_with_both_sides(std::vector<ScoredFact>& scored, const QuestionProfile& profile);

}  // namespace tolvaran
