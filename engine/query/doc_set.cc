/*
 * Default cursor operations built on doc and advance, which each concrete set supplies. Seeking,
 * filling and counting consume the set, so none of them can be repeated from the start.
 */
#include "engine/query/doc_set.h"

#include "engine/index/alive_bitset.h"

namespace orvalin {

DocId DocSet::seek(DocId target) {
  DocId current = doc();
  while (current < target) current = advance();
  return current;
}

SeekExactResult DocSet::seek_exact(DocId target) {
  if (target > kLastPossibleDoc) return {true, target};
  DocId current = doc();
  // A set already beyond the target stays put: standing on 9, a target of 5 gives (true, 9).
  if (current < target) current = seek(target);
  return {current != target, current};
}

std::size_t DocSet::fill_buffer(DocBuffer& buffer) {
  if (doc() == TERMINATED) return 0;
  for (std::size_t i = 0; i < DOC_BUFFER_LEN; ++i) {
    buffer[i] = doc();
    // Advancing after the write leaves the set on the first unwritten doc.
    if (advance() == TERMINATED) return i + 1;
  }
  return DOC_BUFFER_LEN;
}

std::uint64_t DocSet::cost() const { return size_hint(); }

std::uint32_t DocSet::count(const AliveBitSet& alive) {
  std::uint32_t n = 0;
  for (DocId current = doc(); current != TERMINATED; current = advance()) {
    if (alive.is_alive(current)) ++n;
  }
  return n;
}

std::uint32_t DocSet::count_including_deleted() {
  std::uint32_t n = 0;
  for (DocId current = doc(); current != TERMINATED; current = advance()) ++n;
  return n;
}

}  // namespace orvalin
