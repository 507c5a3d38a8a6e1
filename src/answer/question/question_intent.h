#pragma once
// The kind of answer a question wants. The values are compared across the answer code and
// the names are the printed form, so both are fixed.
#include <cstdint>

namespace tolvaran {

enum class QuestionIntent : std::uint8_t {
  General = 0,     // no particular kind, and every comparison question
  Effect = 1,      // what the subject does or what helps it
  Cause = 2,       // what causes or triggers the subject
  Source = 3,      // what the subject contains, where it is found, what it is made of
  Risk = 4,        // risks, harm and side effects
  Definition = 5,  // what the subject is
  Amount = 6,      // doses and quantities
};

}  // namespace tolvaran
