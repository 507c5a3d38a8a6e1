#pragma once
// What the term dictionary records of one term of one field in one segment.
#include <cstdint>

#include "engine/storage/byte_range.h"

namespace orvalin {

struct TermInfo {
  std::uint32_t doc_freq = 0;   // documents that contain the term
  ByteRange postings_bytes;     // in the field's postings slice
  ByteRange positions_bytes;    // in the field's positions slice
  bool operator==(const TermInfo&) const = default;
};

}  // namespace orvalin
