#pragma once
// Which sense of a subject a definition in the summary defines: the one the answer's facts
// speak of. A copular question asks what a thing is, so it asks about a sense that facts say
// what kind of thing it is, and about one that reaches the kind it names when one does ("what
// kind of animal is a seal": the pinniped, not the device the word names first), else a thing
// the word names rather than an action or a quality ("is a bat a bird"); a two-sided
// question asks about the sense its answer leads with for each side.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "src/answer/facts/supporting_fact.h"
#include "src/answer/question/question_profile.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

// The lower-cased name of the word's noun reading (find_noun_reading) in the first module that
// keeps one.
std::optional<std::string> find_noun_reading_name(const KnowledgeBase& base, std::string_view word);

// The lower-cased entity name of the sense of the subject phrase (an entity named as its words,
// a qualifier in parentheses aside, case ignored) that the facts, in answer order, name first.
// For a copular question: the first sense that scoring judged asked about (judge_phrase_senses:
// the kind named, else the noun; recorded on each fact it scored), else the word's noun reading
// where a module keeps one (find_noun_reading), else the first sense that a fact gives a broader
// term of (as its subject). None when no fact names such a sense. Facts that no scoring ranked
// (the entity road) carry no judgement.
std::optional<std::string> find_sense_in_facts(const KnowledgeBase& base, const QuestionProfile& profile,
                                               const QuestionPhrase& phrase, std::span<const SupportingFact> facts);

}  // namespace tolvaran
