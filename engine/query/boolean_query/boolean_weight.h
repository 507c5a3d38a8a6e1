#pragma once
// BooleanWeight: a boolean query compiled clause by clause. Every operation plans the clause
// scorers of its segment afresh (plan_boolean.h); for_each_pruning runs block-max WAND when the
// plan is a plain disjunction of term scorers.
#include <cstddef>
#include <vector>

#include "engine/query/boolean_query/occurrence.h"
#include "engine/query/union/score_mode.h"
#include "engine/query/weight.h"

namespace orvalin {

struct ClauseWeight {
  Occurrence occur = Occurrence::Should;
  WeightBox weight;
};

class BooleanWeight final : public Weight {
 public:
  BooleanWeight(std::vector<ClauseWeight> clause_weights, std::size_t minimum_number_should_match, bool scoring_on);

  const std::vector<ClauseWeight>& clause_weights() const { return clause_weights_; }
  // Yields the starting value, 0, of a summing accumulator.
  const ScoreFactory& score_factory() const { return score_factory_; }
  std::size_t minimum_number_should_match() const { return minimum_number_should_match_; }
  bool scoring_on() const { return scoring_on_; }

  // No clause: no doc. One clause: its own scorer (nothing for a lone MustNot clause), without
  // the minimum of Should clauses. Otherwise the planned scorer.
  EngineResult<ScorerBox> scorer(const SegmentReader& reader, Score boost) const override;
  // The scorer's score at doc, with the explanations of the clauses (MustNot ones left out)
  // that can explain it; with scoring off a leaf.
  EngineResult<Explanation> explain(const SegmentReader& reader, DocId doc) const override;
  EngineResult<std::uint32_t> count(const SegmentReader& reader) const override;
  EngineResult<void> for_each(const SegmentReader& reader, DocScoreCallback callback) const override;
  EngineResult<void> for_each_no_score(const SegmentReader& reader, DocBufferCallback callback) const override;
  EngineResult<void> for_each_pruning(Score threshold, const SegmentReader& reader,
                                      PruningCallback callback) const override;

 private:
  std::vector<ClauseWeight> clause_weights_;
  ScoreFactory score_factory_;
  std::size_t minimum_number_should_match_;
  bool scoring_on_;
};

}  // namespace orvalin
