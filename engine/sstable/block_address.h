#pragma once
// Where one SSTable block lies in the block area, and the ordinal of its first key.
#include <cstdint>

namespace orvalin {

struct BlockAddress {
  std::uint64_t start = 0;  // offset of the block's length field
  std::uint64_t end = 0;    // offset just past the block
  std::uint64_t first_ordinal = 0;

  friend bool operator==(const BlockAddress&, const BlockAddress&) = default;
};

}  // namespace orvalin
