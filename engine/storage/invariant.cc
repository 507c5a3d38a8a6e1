/*
 * Both functions throw the same exception type and differ only in the text.
 */
#include "engine/storage/invariant.h"

namespace orvalin {

void assertion_failed(const std::string& condition) { throw InvariantViolation("assertion failed: " + condition); }

void invariant_failed(const std::string& text) { throw InvariantViolation(text); }

}  // namespace orvalin
