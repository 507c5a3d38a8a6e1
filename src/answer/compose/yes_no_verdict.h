#pragma once
// What the sentence under a yes/no question may say, judged once from the answer's reading of
// the question and the facts it found; the layout writes it as it is given.
#include <span>
#include <vector>

#include "src/answer/facts/answer_reading.h"
#include "src/answer/question/question_profile.h"
#include "src/answer/facts/question_subject.h"
#include "src/answer/facts/supporting_fact.h"

namespace tolvaran {

// Marks the cautions whose ends are what the question asks about (SupportingFact::asked_caution).
// The subjects that name an end of some caution are the ends asked: with one, a caution that
// names it at either end counts; with more, a caution between two of them ("garlic with
// warfarin" counts no caution of ginger and warfarin); with none, every caution. A subject that
// names no caution's end ("any supplements with warfarin") does not narrow them.
void mark_asked_cautions(std::span<SupportingFact> facts, std::span<const QuestionSubject> subjects);

// In a question about risks, the first caution between two things the question names ("garlic"
// and warfarin, or a kind of it) comes first, before facts that name more of the question's
// words: it is the answer. Where the question names medicines in general ("on an anticoagulant"),
// which no subject stands for, the first caution that names a subject does. Otherwise the facts
// stay in their order.
void lead_with_caution_on_subjects(std::vector<SupportingFact>& facts, std::span<const QuestionSubject> subjects,
                                   bool medicines_in_general);

// The verdict for the question: none unless it asks yes or no, offers no alternatives and has
// facts. Of two subjects, only a fact that relates them joins them (one that speaks of both, or
// says that one is a kind of a name ending in the other: "a potato is a kind of root vegetable");
// asked whether they are one, only a fact that makes them one (a relation of sameness, or one
// entity both stand for) does. `reaches_kind_asked` says that the first subject is, up its broader
// terms, the kind that the question asks about ("is a penguin a bird"): that joins them too. A
// question about risks counts its asked cautions.
YesNoVerdict judge_yes_no(const QuestionProfile& profile, std::span<const QuestionSubject> subjects,
                          std::span<const SupportingFact> facts, bool reaches_kind_asked = false);

}  // namespace tolvaran
