#pragma once
// TermQuery: the docs of one field that hold one term, scored with BM25. Its weight carries the
// corpus statistics of the term; per segment it opens a TermScorer over the term's postings,
// or an EmptyScorer when the segment lacks the term, or, with scoring off, an AllScorer when
// every doc of the segment holds it.
#include "engine/index/segment_reader.h"
#include "engine/query/all_scorer.h"
#include "engine/query/bm25.h"
#include "engine/query/query.h"
#include "engine/query/term_scorer.h"
#include "engine/query/weight.h"
#include "engine/schema/field_options.h"
#include "engine/schema/term.h"

namespace orvalin {

class TermWeight;

class TermQuery final : public Query {
 public:
  TermQuery(Term term, RecordOption record_option) : term_(std::move(term)), record_option_(record_option) {}

  const Term& term() const { return term_; }
  RecordOption record_option() const { return record_option_; }

  QueryBox box_clone() const override { return std::make_unique<TermQuery>(*this); }
  KindTag kind_tag() const override { return KindTag::of<TermQuery>(); }
  // "TermQuery(" + the term's debug text + ")".
  [[nodiscard]] bool fmt(std::string& sink) const override;
  // Fails with a schema error for a field that is not indexed, and with the statistics'
  // failures.
  EngineResult<WeightBox> weight(const ScoringContext& context) const override;
  void query_terms(TermVisitor visitor) const override { visitor(term_, false); }

  // The TermWeight itself, for callers that need its term-specific operations.
  EngineResult<std::unique_ptr<TermWeight>> term_weight(const ScoringContext& context) const;

 private:
  Term term_;
  RecordOption record_option_;
};

class TermWeight final : public Weight {
 public:
  TermWeight(Term term, RecordOption record_option, Bm25Weight similarity, bool scoring_enabled)
      : term_(std::move(term)),
        record_option_(record_option),
        similarity_(std::move(similarity)),
        scoring_enabled_(scoring_enabled) {}

  EngineResult<ScorerBox> scorer(const SegmentReader& reader, Score boost) const override;
  EngineResult<Explanation> explain(const SegmentReader& reader, DocId doc) const override;
  // Without deletions, the term's doc frequency from the dictionary, reading no postings.
  EngineResult<std::uint32_t> count(const SegmentReader& reader) const override;
  EngineResult<void> for_each(const SegmentReader& reader, DocScoreCallback callback) const override;
  EngineResult<void> for_each_no_score(const SegmentReader& reader, DocBufferCallback callback) const override;
  // Skips whole blocks whose bound does not exceed the threshold.
  EngineResult<void> for_each_pruning(Score threshold, const SegmentReader& reader,
                                      PruningCallback callback) const override;

  // What the segment holds of the term: a TermScorer over its postings, its weight multiplied
  // by boost; an EmptyScorer when the segment lacks the term; with scoring off, an AllScorer
  // when every doc holds it. kind_cast tells them apart.
  EngineResult<ScorerBox> open_term_postings(const SegmentReader& reader, Score boost) const;
  // The term scorer of the segment, or none when the segment lacks the term or every doc
  // holds it with scoring off.
  EngineResult<std::unique_ptr<TermScorer>> term_scorer(const SegmentReader& reader, Score boost) const;

  const Term& term() const { return term_; }
  const Bm25Weight& similarity() const { return similarity_; }
  bool scoring_enabled() const { return scoring_enabled_; }
  RecordOption record_option() const { return record_option_; }

 private:
  Term term_;
  RecordOption record_option_;  // Basic with scoring off
  Bm25Weight similarity_;
  bool scoring_enabled_;
};

// The pruning loop of a term scorer: docs scoring strictly above the threshold, block by block,
// skipping every block whose bound the threshold exceeds.
EngineResult<void> for_each_pruning_term_scorer(Score threshold, TermScorer& scorer, PruningCallback callback);

}  // namespace orvalin
