#pragma once
// Broken invariants: a caller passed a range or state that no correct caller passes. These are
// defects, never outcomes that callers handle, so they throw; the thread's outer loop (a
// listener's request pass, a background job) reports the text and ends only that pass.
// Bounds computed from file contents are checked by their readers before any cut, so no
// input reaches one of these.
#include <stdexcept>
#include <string>

namespace orvalin {

class InvariantViolation : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Throws InvariantViolation with "assertion failed: " + condition.
[[noreturn]] void assertion_failed(const std::string& condition);
// Throws InvariantViolation with the text as given.
[[noreturn]] void invariant_failed(const std::string& text);

}  // namespace orvalin
