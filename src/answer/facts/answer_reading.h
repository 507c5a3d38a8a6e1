#pragma once
// How an answer reads its question, for the stages that lay it out and offer products beside
// it: decided once by the answer and taken as it is.
#include <cstdint>
#include <string>

#include "src/answer/facts/risk_reading.h"

namespace tolvaran {

// What the sentence under a yes/no question says.
enum class VerdictKind : std::uint8_t {
  kNone,             // no sentence: not a yes/no question, alternatives offered, or no facts
  kEvidence,         // how many statements address it and how many say otherwise
  kCautions,         // how many statements address it and how many of them are cautions
  kNothingTogether,  // no fact relates its two subjects
  kNotOne,           // "is x the same as y", and no fact makes them one
  kOneHoldsOther,    // "is x the same as y", and a fact has one contain the other or be part of it
};

struct YesNoVerdict {
  VerdictKind kind = VerdictKind::kNone;
  // The two subjects' words, for kNothingTogether and kNotOne; for kOneHoldsOther, the one that
  // holds the other first.
  std::string first;
  std::string second;

  friend bool operator==(const YesNoVerdict&, const YesNoVerdict&) = default;
};

struct AnswerReading {
  // The question asks yes or no (QuestionFrame::yes_no): facts that say otherwise stand apart.
  bool yes_no = false;
  // The question asks how much: facts that state an amount stand in a section of their own.
  bool asks_amount = false;
  // Of those, no fact of the answer states an amount (states_amount): the answer says so.
  bool no_amount_held = false;
  RiskReading risks;
  YesNoVerdict verdict;

  friend bool operator==(const AnswerReading&, const AnswerReading&) = default;
};

}  // namespace tolvaran
