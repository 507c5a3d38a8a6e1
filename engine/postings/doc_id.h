#pragma once
// Doc ids: rows of a segment, unsigned 32-bit from 0.
#include <cstdint>

namespace orvalin {

using DocId = std::uint32_t;

// The doc id that ends every doc set; no document has it.
inline constexpr DocId TERMINATED = 0x7FFFFFFF;

}  // namespace orvalin
