#pragma once
// How many times slower the ThreadSanitizer build runs the program's own code. Tests that bound
// the processor time of some work (to catch a cost that grows out of proportion) scale their
// bounds by it; the other builds keep the bounds as written.
namespace tolvaran::testing {

#if defined(__SANITIZE_THREAD__)
inline constexpr double kSanitizerSlowdown = 10.0;
#else
inline constexpr double kSanitizerSlowdown = 1.0;
#endif

}  // namespace tolvaran::testing
