#pragma once
// Whether a question asks about risks, read from its frame and what the modules say its
// complements are: a word of risk, an upper amount, taking refused or leave asked, something
// taken with something that is no condition ("x with warfarin", "while on x", "does x mess with
// any medications"), or someone asking whether another person may take a thing, or whether it
// may be taken in a state ("can kids have x", "can I take x before surgery").
#include <span>

#include "src/answer/entities/phrase_kind.h"
#include "src/answer/question/question_frame.h"

namespace tolvaran {

// A complement that joins something to what is taken: "with", "alongside", "plus", or "on" as in
// "while on warfarin".
bool joins_taken_thing(const FrameComplement& complement);

// A complement that may name a medicine taken beside what is asked about: "garlic and my
// medication", "I take an aspirin every day, can I add turmeric". It asks about risks when a
// module says that it names one.
bool may_name_medicine_beside(const FrameComplement& complement);

// A complement of the state or time in which something is taken: "during pregnancy", "before
// surgery", "while pregnant".
bool is_state_complement(const FrameComplement& complement);

// A complement of what a trouble told came from: "my insomnia might be from coffee".
bool is_cause_complement(const FrameComplement& complement);

// Whether a phrase of `kind` at token `at` is something taken that a trouble told came from
// ("from coffee") or came after ("after eating bread"): no taking asked about. A medicine there
// still is: whoever is on it asks.
bool told_as_cause(const QuestionFrame& frame, PhraseKind kind, std::size_t at);

// Whether the token at `at` stands in a complement the predicate accepts.
bool in_complement_where(const QuestionFrame& frame, std::size_t at, bool (*accept)(const FrameComplement&));

// `complement_kinds` holds the kind of each of the frame's complements, in order (Unknown where
// none was looked up).
bool frame_asks_about_risks(const QuestionFrame& frame, std::span<const PhraseKind> complement_kinds);

}  // namespace tolvaran
