#include "engine/postings/term_scorer_buffer.h"

#include <algorithm>

namespace orvalin {

std::size_t fill_term_scorer_buffer(BlockPostings& postings, std::uint32_t& cursor,
                                    std::span<DocId, kTermScorerBufferLen> output) {
  std::size_t copied = 0;
  while (copied < kTermScorerBufferLen) {
    // Copy a run inside the current block, stopping at TERMINATED.
    const std::size_t run = std::min(kTermScorerBufferLen - copied, kBlockDocs - cursor);
    const DocId* docs = postings.docs.data() + cursor;
    std::size_t taken = 0;
    while (taken < run && docs[taken] != TERMINATED) {
      output[copied + taken] = docs[taken];
      ++taken;
    }
    copied += taken;
    cursor += static_cast<std::uint32_t>(taken);
    if (taken < run) break;
    if (cursor == kBlockDocs) {
      cursor = 0;
      advance_block_postings(postings);
      if (postings.docs[0] == TERMINATED) break;
    }
  }
  return copied;
}

}  // namespace orvalin
