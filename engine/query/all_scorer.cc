/*
 * Produces consecutive doc ids by arithmetic on the current doc alone, with no list behind it.
 * Both counts use up the scorer, leaving it on TERMINATED.
 */
#include "engine/query/all_scorer.h"

#include "engine/index/alive_bitset.h"

namespace orvalin {

DocId AllScorer::advance() {
  // A TERMINATED scorer stays so: TERMINATED + 1 is never below max_doc.
  if (doc_ != TERMINATED && doc_ + 1 < max_doc_) {
    ++doc_;
  } else {
    doc_ = TERMINATED;
  }
  return doc_;
}

DocId AllScorer::seek(DocId target) {
  // Every id below max_doc_ is a doc, so the target itself is the answer.
  doc_ = target < max_doc_ ? target : TERMINATED;
  return doc_;
}

std::size_t AllScorer::fill_buffer(DocBuffer& buffer) {
  if (doc_ == TERMINATED) return 0;
  std::size_t n = 0;
  while (n < DOC_BUFFER_LEN) {
    buffer[n++] = doc_;
    // Tested before the increment, so doc_ never stands on max_doc_.
    if (doc_ + 1 >= max_doc_) {
      doc_ = TERMINATED;
      break;
    }
    ++doc_;
  }
  return n;
}

std::uint32_t AllScorer::count(const AliveBitSet& alive) {
  if (doc_ == TERMINATED) return 0;
  // Alive docs from doc_ up to max_doc_, as a difference of two prefix counts.
  const std::uint32_t n = alive.count_alive_below(max_doc_) - alive.count_alive_below(doc_);
  doc_ = TERMINATED;
  return n;
}

std::uint32_t AllScorer::count_including_deleted() {
  if (doc_ == TERMINATED) return 0;
  const std::uint32_t n = max_doc_ - doc_;
  doc_ = TERMINATED;
  return n;
}

}  // namespace orvalin
