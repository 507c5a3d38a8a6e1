#pragma once
// The term scorer's batch copy: docs out of the blocks, 64 at a time.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/postings/block_postings.h"

namespace orvalin {

inline constexpr std::size_t kTermScorerBufferLen = 64;

// Copies docs from slot `cursor` (below 128) on, moving to the next block after slot 127, until
// 64 are copied or the next doc is TERMINATED. Returns the number copied and leaves the cursor
// on the first doc not copied; 0 when the current doc is TERMINATED.
std::size_t fill_term_scorer_buffer(BlockPostings& postings, std::uint32_t& cursor,
                                    std::span<DocId, kTermScorerBufferLen> output);

}  // namespace orvalin
