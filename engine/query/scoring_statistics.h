#pragma once
// ScoringStatistics: the corpus figures that scoring is computed from, summed over every
// segment of a search. SearcherStatistics gives them for a searcher's segments.
#include <cstdint>

#include "engine/index/searcher.h"
#include "engine/schema/schema.h"
#include "engine/schema/term.h"
#include "engine/storage/engine_error.h"

namespace orvalin {

class ScoringStatistics {
 public:
  virtual ~ScoringStatistics() = default;
  // Tokens of the field over all segments.
  virtual EngineResult<std::uint64_t> total_num_tokens(Field field) const = 0;
  // Documents over all segments, deleted ones included.
  virtual EngineResult<std::uint64_t> total_num_docs() const = 0;
  // Documents that hold the term, over all segments.
  virtual EngineResult<std::uint64_t> doc_freq(const Term& term) const = 0;
};

class SearcherStatistics final : public ScoringStatistics {
 public:
  explicit SearcherStatistics(Searcher searcher) : searcher_(std::move(searcher)) {}

  // The first field reader that cannot be opened fails the sum.
  EngineResult<std::uint64_t> total_num_tokens(Field field) const override;
  // Sum of every segment's max_doc; cannot fail.
  EngineResult<std::uint64_t> total_num_docs() const override;
  // Looks the term's key bytes up in each segment's dictionary; an absent term adds 0.
  EngineResult<std::uint64_t> doc_freq(const Term& term) const override;

 private:
  Searcher searcher_;
};

// The term's doc frequency in one segment: 0 when the dictionary does not hold it.
EngineResult<std::uint32_t> segment_doc_freq(const SegmentReader& reader, const Term& term);

}  // namespace orvalin
