/*
 * Runs a query over one segment: each Weight default opens a scorer with boost 1 and passes it to
 * a free function that does the walk. An opening error returns before any callback runs. A doc set
 * that fails midway merely ends early, so the outcome is read after the walk, when callbacks may
 * already have received docs.
 */
#include "engine/query/weight.h"

#include <string>

#include "engine/storage/invariant.h"

namespace orvalin {

EngineResult<std::uint32_t> Weight::count(const SegmentReader& reader) const {
  auto opened = scorer(reader, 1.0f);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return count_alive(**opened, reader);
}

EngineResult<void> Weight::for_each(const SegmentReader& reader, DocScoreCallback callback) const {
  auto opened = scorer(reader, 1.0f);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return for_each_scorer(**opened, callback);
}

EngineResult<void> Weight::for_each_no_score(const SegmentReader& reader, DocBufferCallback callback) const {
  auto opened = scorer(reader, 1.0f);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return for_each_no_score_scorer(**opened, callback);
}

EngineResult<void> Weight::for_each_pruning(Score threshold, const SegmentReader& reader,
                                            PruningCallback callback) const {
  auto opened = scorer(reader, 1.0f);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return for_each_pruning_scorer(threshold, **opened, callback);
}

EngineResult<void> for_each_scorer(Scorer& scorer, DocScoreCallback callback) {
  for (DocId doc = scorer.doc(); doc != TERMINATED; doc = scorer.advance()) callback(doc, scorer.score());
  return doc_set_outcome(scorer);
}

EngineResult<void> for_each_no_score_scorer(DocSet& docs, DocBufferCallback callback) {
  DocBuffer buffer;
  std::size_t n = 0;
  // A full buffer does not show whether more docs follow, so exactly DOC_BUFFER_LEN matches give
  // one full call and then an empty one.
  do {
    n = docs.fill_buffer(buffer);
    // Checked before the span is built, which would otherwise reach past the buffer.
    if (n > DOC_BUFFER_LEN) assertion_failed("n <= DOC_BUFFER_LEN");
    callback(std::span<const DocId>(buffer.data(), n));
  } while (n == DOC_BUFFER_LEN);
  return doc_set_outcome(docs);
}

EngineResult<void> for_each_pruning_scorer(Score threshold, Scorer& scorer, PruningCallback callback) {
  for (DocId doc = scorer.doc(); doc != TERMINATED; doc = scorer.advance()) {
    const Score score = scorer.score();
    // Ties are passed over: at threshold 2.0 a score of 2.0 is skipped and 3.5 is reported, and
    // the callback's result then applies to the following docs.
    if (score > threshold) threshold = callback(doc, score);
  }
  return doc_set_outcome(scorer);
}

EngineResult<std::uint32_t> count_alive(DocSet& docs, const SegmentReader& reader) {
  const auto& alive = reader.alive_bitset();
  const std::uint32_t n = alive ? docs.count(*alive) : docs.count_including_deleted();
  // A failed walk stops short, so its partial count is dropped in favour of the error.
  if (const EngineError* failure = docs.failure()) return std::unexpected(*failure);
  return n;
}

EngineResult<void> doc_set_outcome(const DocSet& docs) {
  // Copies the error, because the set owns it and the defaults destroy their scorer on return.
  if (const EngineError* failure = docs.failure()) return std::unexpected(*failure);
  return {};
}

EngineError doc_does_not_match(DocId doc) {
  return EngineError(InvalidArgument{"Document #(" + std::to_string(doc) + ") does not match"});
}

}  // namespace orvalin
