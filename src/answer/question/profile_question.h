#pragma once
// Profiling a question: its subject phrases and weighted leftover words, the relation it names,
// whether it asks what helps its subject, and the kind of answer it wants.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/facts/entity_ref.h"
#include "src/answer/question/question_frame.h"
#include "src/answer/question/question_profile.h"
#include "src/answer/question/relation_phrase.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

// Never fails: an empty or odd question gives an empty profile of intent General. Only the
// first 96 tokens of the question are read.
QuestionProfile profile_question(const KnowledgeBase& base, std::string_view question);

// The same from the question's tokens (question_tokens), their entity matches (match_entities)
// and relation phrase (find_relation_phrase), for callers that use those too.
QuestionProfile profile_question(const KnowledgeBase& base, std::span<const std::string> tokens,
                                 std::span<const EntityMatch> matches, const std::optional<RelationPhrase>& relation);

// What an entity match stands for in the question.
enum class MatchRole : std::uint8_t {
  Subject,  // read for subject phrases (it may still give none: gives_subject_phrase)
  Aspect,   // named like an aspect ("health benefits"); its words are leftovers
  Verb,     // the question's own verb (find_question_verbs); its word weighs as a relation word
  Person,   // one of the people around the question ("my mum", "kids"): no subject, no words
  Manner,   // says what kind of help is asked ("home" in "home remedy"): no subject, no words
};

// The question's frame, its people kept only where no module says they are something else:
// "can ginger have side effects" has no taker, "can kids have zinc" has one.
QuestionFrame read_frame(const KnowledgeBase& base, std::span<const std::string> tokens,
                         std::span<const EntityMatch> matches);

// The role of each match, in match order, in the question of that frame.
std::vector<MatchRole> classify_matches(const KnowledgeBase& base, std::span<const std::string> tokens,
                                        std::span<const EntityMatch> matches,
                                        const std::optional<RelationPhrase>& relation, const QuestionFrame& frame);
// The same, reading the frame first.
std::vector<MatchRole> classify_matches(const KnowledgeBase& base, std::span<const std::string> tokens,
                                        std::span<const EntityMatch> matches,
                                        const std::optional<RelationPhrase>& relation);

// The subject phrases, by position (phrases at one position in list order). The references
// point into `phrases`.
std::vector<std::reference_wrapper<const QuestionPhrase>> select_subject_phrases(
    std::span<const QuestionPhrase> phrases);

// The subject phrases that name what is asked about, by position: those of
// select_subject_phrases but one that only names the kind of the answer ("what city is the
// capital of egypt", QuestionPhrase::answer_kind).
std::vector<std::reference_wrapper<const QuestionPhrase>> select_asked_subjects(std::span<const QuestionPhrase> phrases);

// The smallest position among subject phrases; 0 when there is none. A question about risks
// asks about what is taken, not the state it is taken in or the medicines it is taken with ("can
// pregnant women drink chamomile tea", "what medicines does x interact with"): such a subject
// comes first only when every subject is one.
std::uint64_t first_subject_phrase_position(const QuestionProfile& profile);

}  // namespace tolvaran
