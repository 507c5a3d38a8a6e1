#pragma once
// The text of the invariant failure that an action raises, or "no failure".
#include <string>

#include "engine/storage/invariant.h"

namespace orvalin::testing {

inline std::string invariant_text(const auto& action) {
  try {
    action();
  } catch (const InvariantViolation& failure) {
    return failure.what();
  }
  return "no failure";
}

}  // namespace orvalin::testing
