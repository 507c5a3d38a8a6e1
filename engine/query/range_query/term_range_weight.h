#pragma once
// TermRangeWeight: the docs of a segment that hold any term of one field between two bounds in
// byte order. The whole range is read when the scorer opens: each term's postings mark their
// docs in a bitset of the segment, which the scorer then walks; every doc scores the boost.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/query/range_query/bit_set_doc_set.h"
#include "engine/query/range_query/fixed_score_scorer.h"
#include "engine/query/weight.h"
#include "engine/schema/bound.h"
#include "engine/schema/schema.h"

namespace orvalin {

using TermRangeScorer = FixedScoreScorer<BitSetDocSet>;

class TermRangeWeight final : public Weight {
 public:
  // Bounds over key bytes (a term's bytes without its type code). With a term limit, at most
  // that many terms of the range are read.
  TermRangeWeight(Field field, Bound<std::vector<std::uint8_t>> lower, Bound<std::vector<std::uint8_t>> upper,
                  std::optional<std::uint64_t> term_limit = std::nullopt)
      : term_limit_(term_limit), lower_(std::move(lower)), upper_(std::move(upper)), field_(field) {}

  // Errors: the field's inverted index that cannot be opened, a damaged dictionary (data
  // corruption), a posting list that cannot be opened (I/O error), and a posting list that
  // names a doc at or beyond the segment's max_doc (data corruption).
  EngineResult<ScorerBox> scorer(const SegmentReader& reader, Score boost) const override;
  // The leaf "RangeQuery" with value 1, or "Document #(d) does not match".
  EngineResult<Explanation> explain(const SegmentReader& reader, DocId doc) const override;

  // The docs that the range holds in the segment.
  EngineResult<DocBitSet> read_range(const SegmentReader& reader) const;

 private:
  std::optional<std::uint64_t> term_limit_;
  Bound<std::vector<std::uint8_t>> lower_;
  Bound<std::vector<std::uint8_t>> upper_;
  Field field_;
};

}  // namespace orvalin
