/*
 * Walks one term's postings with a cursor, doc_ and pos_, whose every new doc must pass a range
 * and order check. The header's inline steps move to the next slot of a decoded block; the methods
 * here take over at a block's end, after a shallow move or for a farther seek. TERMINATED in doc_
 * ends a walk both when the postings run out and when they are corrupt. Only failure_ tells the
 * two apart, so callers ask failure() after the walk.
 */
#include "engine/query/term_scorer.h"

#include <algorithm>
#include <string>

#include "engine/index/alive_bitset.h"
#include "engine/postings/term_scorer_buffer.h"

namespace orvalin {

TermScorer::TermScorer(BlockPostings postings, FieldNormReader fieldnorms, Bm25Weight weight, std::uint32_t max_doc,
                       std::optional<PositionReader> positions)
    : postings_(std::move(postings)),
      fieldnorms_(std::move(fieldnorms)),
      weight_(std::move(weight)),
      positions_(std::move(positions)),
      doc_limit_(std::min<DocId>(max_doc, TERMINATED)) {
  load_postings_block(postings_);
  take_slot(std::nullopt);
}

void TermScorer::fail_at(DocId doc) {
  failure_ = EngineError::data_corruption("the postings of a term hold doc id " + std::to_string(doc) +
                                          (doc >= doc_limit_ ? ", beyond the segment's " + std::to_string(doc_limit_) +
                                                                   " documents"
                                                             : ", out of order"));
  doc_ = TERMINATED;
}

DocId TermScorer::take_slot(std::optional<DocId> after) {
  const DocId doc = postings_.docs[pos_];
  // This test comes first because TERMINATED is never below doc_limit_ and would otherwise be
  // reported as corruption. With a limit of 100 and after = 7, doc 9 is taken, while 7 and 100
  // fail.
  if (doc == TERMINATED) {
    doc_ = TERMINATED;
  } else if (doc >= doc_limit_ || (after && doc <= *after)) {
    fail_at(doc);
  } else {
    doc_ = doc;
  }
  return doc_;
}

DocId TermScorer::advance_across_blocks() {
  if (doc_ == TERMINATED) return TERMINATED;
  // After a shallow move the buffers no longer hold the current doc's block.
  if (!postings_.loaded) return seek(doc_ + 1);
  const DocId previous = doc_;
  if (pos_ + 1 == kBlockDocs) {
    advance_block_postings(postings_);
    pos_ = 0;
  } else {
    ++pos_;
  }
  return take_slot(previous);
}

DocId TermScorer::seek_in_postings(DocId target) {
  const DocId previous = doc_;
  pos_ = static_cast<std::uint32_t>(seek_block_postings(postings_, target));
  return take_slot(previous);
}

std::size_t TermScorer::fill_buffer(DocBuffer& buffer) {
  if (doc_ == TERMINATED) return 0;
  if (!postings_.loaded) return DocSet::fill_buffer(buffer);
  std::uint32_t cursor = pos_;
  const std::size_t n = fill_term_scorer_buffer(postings_, cursor, std::span<DocId, DOC_BUFFER_LEN>(buffer));
  // The cursor now stands past the copied docs, so the closing take_slot makes the first uncopied
  // doc current.
  pos_ = cursor;
  if (n == 0) {
    take_slot(std::nullopt);
    return 0;
  }
  // The first doc copied is the current one, already checked.
  for (std::size_t i = 1; i < n; ++i) {
    if (buffer[i] >= doc_limit_ || buffer[i] <= buffer[i - 1]) {
      fail_at(buffer[i]);
      // Only the sound docs are handed out: for 3, 8, 8 this returns 2 with doc_ at TERMINATED.
      return i;
    }
  }
  take_slot(buffer[n - 1]);
  return n;
}

std::uint32_t TermScorer::count(const AliveBitSet& alive) {
  std::uint32_t n = 0;
  for (DocId doc = doc_; doc != TERMINATED; doc = advance()) {
    if (alive.is_alive(doc)) ++n;
  }
  return n;
}

std::uint32_t TermScorer::count_including_deleted() {
  std::uint32_t n = 0;
  for (DocId doc = doc_; doc != TERMINATED; doc = advance()) ++n;
  return n;
}

Score TermScorer::compute_block_max_score() {
  if (std::holds_alternative<FullBlock>(postings_.skip_reader.block_info)) {
    // The skip entry's pair; with a constant fieldnorm every doc has that id.
    const BlockMaxBound pair = block_max_bound(postings_);
    const Score bound = weight_.score(fieldnorms_.constant_id().value_or(pair.fieldnorm_id), pair.term_freq);
    postings_.cached_block_max_score = bound;
    return bound;
  }
  // Left uncached, so that a call after decoding can compute the tighter bound.
  if (!postings_.loaded) return max_possible_score();
  // The final block: the best score among its docs. Docs read without frequencies count 1.
  const bool decoded = postings_.freq_mode == FreqMode::Decoded;
  const std::size_t count =
      decoded ? std::min(postings_.doc_count, postings_.term_freq_count) : postings_.doc_count;
  Score best = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const DocId doc = postings_.docs[i];
    if (doc == TERMINATED) break;
    // The loop covers the whole block, including slots the cursor has not reached and checked, so
    // the limit is tested before the fieldnorm read.
    if (doc >= doc_limit_) {
      fail_at(doc);
      return 0.0f;
    }
    const Score score = weight_.score(fieldnorms_.fieldnorm_id(doc), postings_.term_freqs[i]);
    if (score > best) best = score;
  }
  postings_.cached_block_max_score = best;
  return best;
}

Explanation TermScorer::bm25_explanation() const { return weight_.explain(fieldnorm_id(), term_freq()); }

}  // namespace orvalin
