#pragma once
// What the term dictionary records of one term of one field in one segment.
#include <cstdint>

namespace orvalin {

// A half-open byte range [start, end).
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const ByteRange&) const = default;
};

struct TermInfo {
  std::uint32_t doc_freq = 0;   // documents that contain the term
  ByteRange postings_bytes;     // in the field's postings slice
  ByteRange positions_bytes;    // in the field's positions slice
  bool operator==(const TermInfo&) const = default;
};

}  // namespace orvalin
