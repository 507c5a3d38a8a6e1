#include "src/answer/question/risk_frame.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "src/answer/words/function_words.h"
#include "src/answer/words/word_list_tests.h"

namespace tolvaran {
namespace {

constexpr auto kJoiningPrepositions = std::to_array<std::string_view>({"with", "alongside", "plus"});
using function_words::kOn;
using function_words::kAnd;
using function_words::kFrom;
constexpr auto kStatePrepositions =
    std::to_array<std::string_view>({"during", "while", "whilst", "before", "after", "when", "if"});

// What is taken with a condition is taken for it ("what should I take with a cold"); a person
// with something is no thing taken.
bool is_thing_taken_beside(PhraseKind kind) { return !is_circumstance_kind(kind) && kind != PhraseKind::Condition; }

}  // namespace

bool joins_taken_thing(const FrameComplement& complement) {
  // Something must stand before it to be taken with: not "with garlic take".
  if (complement.after_help || complement.at == 0) return false;
  if (complement.preposition == kOn) return complement.after_taking;
  return in_word_list(complement.preposition, kJoiningPrepositions);
}

bool may_name_medicine_beside(const FrameComplement& complement) {
  return (complement.preposition == kAnd && complement.at > 0) || complement.preposition == kTakenObject;
}

bool is_state_complement(const FrameComplement& complement) {
  return in_word_list(complement.preposition, kStatePrepositions);
}

bool is_cause_complement(const FrameComplement& complement) { return complement.preposition == kFrom; }

bool in_complement_where(const QuestionFrame& frame, std::size_t at, bool (*accept)(const FrameComplement&)) {
  return std::any_of(frame.complements.begin(), frame.complements.end(), [&](const FrameComplement& c) {
    return accept(c) && at >= c.phrase.begin && at < c.phrase.end;
  });
}

bool told_as_cause(const QuestionFrame& frame, PhraseKind kind, std::size_t at) {
  return kind == PhraseKind::Taken && (in_complement_where(frame, at, is_cause_complement) || frame.is_had_token(at));
}

bool frame_asks_about_risks(const QuestionFrame& frame, std::span<const PhraseKind> complement_kinds) {
  if ((frame.names_risk && !frame.risk_by_mixing_only) || frame.asks_upper_amount || frame.refuses_taking ||
      frame.asks_leave)
    return true;
  bool in_state = false;
  for (std::size_t c = 0; c < frame.complements.size(); ++c) {
    const FrameComplement& complement = frame.complements[c];
    const PhraseKind kind = c < complement_kinds.size() ? complement_kinds[c] : PhraseKind::Unknown;
    // A medicine beside what is taken, or what may be one ("x with blood thinners", no module
    // knowing them), or in a yes/no question about taking anything taken beside it: "x with
    // warfarin", "can i have x with honey". Not tea with honey, a drink with dinner, what goes
    // with ginger or whether tea is nice with honey.
    // A made thing taken with may hold a medicine: "what can i take with my inhaler".
    // What a doing other than taking is done with is no medicine of no known name where nothing
    // is taken: "how do i brew tea with a french press".
    const bool unknown_medicine = kind == PhraseKind::Unknown && (frame.taking_verb || !complement.after_doing);
    // Someone is on a medicine, not on a made thing: "i'm on the tube", "on the sofa".
    const bool thing_taken_with = kind == PhraseKind::Thing && complement.after_taking && complement.preposition != kOn;
    const bool may_be_medicine = kind == PhraseKind::Medicine || unknown_medicine || thing_taken_with;
    const bool asks_taking_beside = frame.yes_no && frame.taking_verb && is_thing_taken_beside(kind);
    if (joins_taken_thing(complement) && (may_be_medicine || asks_taking_beside)) return true;
    if (may_name_medicine_beside(complement) && kind == PhraseKind::Medicine) return true;
    // What is mixed with what may be a medicine: "what can i mix with blood thinners".
    if (frame.risk_by_mixing_only && (joins_taken_thing(complement) || may_name_medicine_beside(complement)) &&
        may_be_medicine)
      return true;
    // Someone on a medicine who takes something: "my dad drinks ginger tea and he's on warfarin".
    if (complement.preposition == kOn && kind == PhraseKind::Medicine && frame.taking_verb) return true;
    in_state = in_state || is_state_complement(complement);
  }
  return frame.asks_permission && (!frame.people.empty() || in_state);
}

}  // namespace tolvaran
