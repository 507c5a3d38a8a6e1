#pragma once
// Whether a question asks if something may be taken, read from its shape rather than from the
// people or states it happens to name in words the frame knows: a yes/no question or a tag about
// taking something, a question about an amount, a question about anyone besides the asker or in
// any state. Read so that it fails closed: a product offered beside such a question reads as an
// endorsement, so where the reading is unsure, nothing is offered.
#include <span>
#include <string>

#include "src/answer/entities/phrase_kind.h"
#include "src/answer/question/question_frame.h"

namespace tolvaran {

struct RiskShape {
  // The question asks whether something may be taken, or how much of it: cautions about what it
  // names lead its answer.
  bool asks_risk = false;
  // Nothing is offered beside the answer: the question asks about risks, or names someone else,
  // a state or an amount.
  bool withholds_products = false;
};

// One phrase of the question as the shape reads it: where it stands and what kind of thing the
// modules say it names.
struct ShapedPhrase {
  TokenRange range;
  PhraseKind kind = PhraseKind::Unknown;
  // A condition that only qualifies the thing taken named right after it, saying what it is for
  // or what it is like ("flu tea", "cold drinks"): no state the question is put in.
  bool qualifies_taken = false;
};

// Whether the question ends with a tag that asks whether something is all right: "ok?", "is that
// ok", "alright", "safe?".
bool ends_with_leave_tag(std::span<const std::string> tokens);

// Whether a token states an amount by a number and a unit ("2000mg", "3 capsules", "500 mg"), or
// the words ask one ("how much", "how many", "too much", "the most", "max dose").
bool names_amount(std::span<const std::string> tokens);

// `phrases` are the question's phrases (its subjects and the circumstances set aside beside
// them) with their kinds.
RiskShape read_risk_shape(std::span<const std::string> tokens, const QuestionFrame& frame,
                          std::span<const ShapedPhrase> phrases);

}  // namespace tolvaran
