#pragma once
// Weight: a query compiled once against a searcher. It holds what scoring needs over the whole
// corpus and opens, for any one segment, a scorer. A weight is read-only once built and may
// serve several segments in turn and several threads at once.
#include <cstdint>
#include <memory>
#include <span>

#include "engine/index/segment_reader.h"
#include "engine/query/explanation.h"
#include "engine/query/function_ref.h"
#include "engine/query/scorer.h"
#include "engine/storage/engine_error.h"

namespace orvalin {

using DocScoreCallback = FunctionRef<void(DocId, Score)>;
// Receives DOC_BUFFER_LEN docs at a time; the last call has fewer, possibly none.
using DocBufferCallback = FunctionRef<void(std::span<const DocId>)>;
// Receives a doc that scored above the threshold and returns the new threshold.
using PruningCallback = FunctionRef<Score(DocId, Score)>;

class Weight {
 public:
  virtual ~Weight() = default;

  // The scorer of the segment's matching docs, each score multiplied by boost.
  virtual EngineResult<ScorerBox> scorer(const SegmentReader& reader, Score boost) const = 0;
  // How the score of doc came about; an error when the weight does not match it.
  virtual EngineResult<Explanation> explain(const SegmentReader& reader, DocId doc) const = 0;
  // The number of matching alive docs of the segment. By default the scorer (boost 1) is
  // counted against the segment's alive bitset, or in full without one.
  virtual EngineResult<std::uint32_t> count(const SegmentReader& reader) const;

  // Every matching doc in order with its score, from the scorer opened with boost 1.
  virtual EngineResult<void> for_each(const SegmentReader& reader, DocScoreCallback callback) const;
  // Every matching doc in order, in buffers of DOC_BUFFER_LEN; the last buffer has fewer docs,
  // possibly none (also when nothing matches).
  virtual EngineResult<void> for_each_no_score(const SegmentReader& reader, DocBufferCallback callback) const;
  // Every matching doc that scores strictly above the threshold, which the callback raises.
  virtual EngineResult<void> for_each_pruning(Score threshold, const SegmentReader& reader,
                                              PruningCallback callback) const;
};

using WeightBox = std::unique_ptr<Weight>;

// The loops of the defaults above, over a scorer already opened; each ends with the set's
// failure, if it met one.
EngineResult<void> for_each_scorer(Scorer& scorer, DocScoreCallback callback);
EngineResult<void> for_each_no_score_scorer(DocSet& docs, DocBufferCallback callback);
EngineResult<void> for_each_pruning_scorer(Score threshold, Scorer& scorer, PruningCallback callback);
// The default count of a doc set in a segment: alive docs, or all without a bitset.
EngineResult<std::uint32_t> count_alive(DocSet& docs, const SegmentReader& reader);
// The set's failure as an error outcome, or success.
EngineResult<void> doc_set_outcome(const DocSet& docs);

// The explain failure of a doc that a weight does not match: "Document #(7) does not match".
EngineError doc_does_not_match(DocId doc);

}  // namespace orvalin
