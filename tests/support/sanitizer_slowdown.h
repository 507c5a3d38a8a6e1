#pragma once
// How many times slower a sanitizer build runs the program's own code. Tests that bound the
// processor time of some work (to catch a cost that grows out of proportion) scale their bounds
// by it; the other builds keep the bounds as written. A cost out of proportion is many times
// any of these.
namespace tolvaran::testing {

#if defined(__SANITIZE_THREAD__)
inline constexpr double kSanitizerSlowdown = 10.0;
#elif defined(__SANITIZE_ADDRESS__)
// AddressSanitizer with its leak and undefined-behaviour checks: a parse bounded at 1 s took
// 1.1 s of processor time with every core of the machine busy.
inline constexpr double kSanitizerSlowdown = 3.0;
#else
inline constexpr double kSanitizerSlowdown = 1.0;
#endif

}  // namespace tolvaran::testing
