#pragma once
// A half-open byte range [start, end) inside a file or a slice.
#include <cstdint>

namespace orvalin {

struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

}  // namespace orvalin
