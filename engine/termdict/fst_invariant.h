#pragma once
// The failure of a read over malformed FST or term-info bytes. Reads check every address,
// count and width they take from the bytes and stop with one of these instead of reading
// outside them; the text names the broken invariant.
#include <expected>

namespace orvalin {

struct FstInvariantError {
  const char* message;  // a static text
};

template <class T>
using FstResult = std::expected<T, FstInvariantError>;

inline std::unexpected<FstInvariantError> fst_invariant_failure(const char* message) {
  return std::unexpected(FstInvariantError{message});
}

}  // namespace orvalin
