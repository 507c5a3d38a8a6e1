#include "engine/postings/term_scorer_buffer.h"

#include <algorithm>

namespace orvalin {
namespace {

// A test without an early exit, which the compiler turns into a few vector compares: most runs
// (every run inside a full block) hold no TERMINATED.
bool holds_terminated(const DocId* docs, std::size_t count) {
  bool found = false;
  for (std::size_t i = 0; i < count; ++i) found |= docs[i] == TERMINATED;
  return found;
}

}  // namespace

std::size_t fill_term_scorer_buffer(BlockPostings& postings, std::uint32_t& cursor,
                                    std::span<DocId, kTermScorerBufferLen> output) {
  std::size_t copied = 0;
  while (copied < kTermScorerBufferLen) {
    // Copy a run inside the current block, stopping at TERMINATED.
    const std::size_t run = std::min(kTermScorerBufferLen - copied, kBlockDocs - cursor);
    const DocId* docs = postings.docs.data() + cursor;
    std::size_t taken = run;
    if (holds_terminated(docs, run)) {
      taken = 0;
      while (docs[taken] != TERMINATED) ++taken;
    }
    std::copy_n(docs, taken, output.begin() + static_cast<std::ptrdiff_t>(copied));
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
