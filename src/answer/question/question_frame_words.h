#pragma once
// Words that frame a question rather than name what it asks about, decided by their place in
// the question: dictionary words ("what does x mean"), "relationship" before "between", requests
// for a synonym ("another word for x"), a measure after "how" ("how tall is x"), the asker's
// state verbs ("i feel", "why am i"), how often and when ("always", "at night"), and the question's own verb
// when a module happens to name that verb as an entity.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/answer/question/question_frame.h"
#include "src/answer/question/relation_phrase.h"
#include "src/answer/question/subject_phrases.h"

namespace tolvaran {

// Token i is a dictionary word, a word that asks for a synonym (asks_for_synonym), a measure
// word ("tall", "far", "old"...) right after "how", a relationship word with "between" right
// after it, a verb that links the asker to a state ("am", "feel" or "look" after "i" or
// "you"), says how often or when ("always", "all the time", "at night", "every day"), or asks
// whether something is all right ("is it ok"), is "happens" after "what", or is "word" in "the
// word x" of a dictionary question. Such a token is trimmed from subjects and weighs
// as filler when left over.
bool frames_question(std::span<const std::string> tokens, std::size_t i);

// Whether the range names the word a dictionary question asks about: the question holds a
// dictionary word ("what does effect mean", "meaning of side effect") and the range none. Such a
// word is asked about whatever it names, an aspect word too.
bool names_word_asked(std::span<const std::string> tokens, TokenRange range);

// Token i is the time of a time frame ("night" of "at night"): no subject, but a word that
// facts may name ("night time leg cramps"), so it weighs as a content word when left over.
bool is_time_of_frame(std::span<const std::string> tokens, std::size_t i);

// Token i belongs to a frame that asks for another word for what follows: "synonym(s)" before "of"
// or "for" or opening the question ("synonyms big"), "word(s) that mean(s)", "another"/"other"/
// "different" and "word(s)" before "for", "another way to say" ("other ways of saying"); or it
// is a degree word right after such a frame ("a word that means very big").
bool asks_for_synonym(std::span<const std::string> tokens, std::size_t i);
// Whether some token of the question asks for other words (asks_for_synonym).
bool asks_for_other_words(std::span<const std::string> tokens);

// The question, or a clause of it, asks how to do something: "how to x", "how do i x", "how can
// you x", "a cold going round the office, how do i get over it".
bool asks_how_to_do(std::span<const std::string> tokens);

// Given each entity match's range as matched and as trimmed (empty when it gives no subject
// phrase), flags the matches that stand where the question's verb stands: the words after "how
// do I" or "how to" ("get rid of"), and of one token, an action verb ("what prevents x"), the
// word after an opening "who", a word between two other subjects ("does x lower y"), or a verb
// of taking after its taker (one of the frame's people, "my dad drinks ginger tea", or a word
// that `names_person`, when given, says names people: "should pregnant women avoid x"). A word
// that `names_taken`, when given, says names a thing taken is never the verb between two subjects
// ("to add turmeric powder"). A word that `names_circumstance`, when given, says only surrounds the
// question (a time, a place) is no subject a verb stands before: "joints ache all winter". Nothing
// is flagged unless something else is left to ask about:
// another range, or a content word outside the relation phrase that no flagged range holds.
std::vector<bool> find_question_verbs(std::span<const std::string> tokens, std::span<const TokenRange> matched,
                                      std::span<const TokenRange> ranges,
                                      const std::optional<RelationPhrase>& relation, const QuestionFrame& frame,
                                      const NamesKind& names_person = {}, const NamesKind& names_taken = {},
                                      const NamesKind& names_circumstance = {});

}  // namespace tolvaran
