#pragma once
// Column parts laid out as `head | rest | length of head (u32, little-endian)`: a column's index
// before its values, a bytes column's dictionary before its ordinals, a multivalued index's
// optional index before its start offsets.
#include <string_view>

#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

struct TrailingLengthSplit {
  OwnedBytes head;
  OwnedBytes rest;
};

// Splits `bytes` at the length stored in their last 4 bytes. The refusals name the parts:
// "{whole} of N bytes has no room for its 4-byte {length_name}" and
// "{whole} of N bytes cannot hold {head_name} of M bytes".
IoResult<TrailingLengthSplit> split_at_trailing_length(const OwnedBytes& bytes, std::string_view whole,
                                                       std::string_view length_name, std::string_view head_name);

}  // namespace orvalin
