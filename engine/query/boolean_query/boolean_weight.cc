/*
 * Runs a compiled boolean query on one segment: the clause weights become a single scorer, which
 * is then walked, counted or explained. scorer() answers zero or one clause without planning and
 * takes the score mode from the weight, whereas the for_each family plans directly and takes the
 * mode from the operation. explain and count go through scorer(). No scorer is kept between calls.
 */
#include "engine/query/boolean_query/boolean_weight.h"

#include <utility>

#include "engine/query/boolean_query/block_wand.h"
#include "engine/query/boolean_query/plan_boolean.h"
#include "engine/query/empty_scorer.h"

namespace orvalin {
namespace {

// The plan as one scorer; a TermScorerList becomes a union over its term scorers.
template <ScoreMode Mode>
EngineResult<ScorerBox> planned_scorer(const BooleanWeight& weight, const SegmentReader& reader, Score boost) {
  auto planned = plan_boolean<Mode>(weight, reader, boost);
  if (!planned) return std::unexpected(std::move(planned.error()));
  // Boxing gives up a term scorer list, which is why for_each_pruning calls plan_boolean itself.
  return box_planned<Mode>(std::move(*planned), weight.score_factory(), reader.num_docs());
}

}  // namespace

BooleanWeight::BooleanWeight(std::vector<ClauseWeight> clause_weights, std::size_t minimum_number_should_match,
                             bool scoring_on)
    : clause_weights_(std::move(clause_weights)),
      score_factory_([] { return 0.0f; }),
      minimum_number_should_match_(minimum_number_should_match),
      scoring_on_(scoring_on) {}

EngineResult<ScorerBox> BooleanWeight::scorer(const SegmentReader& reader, Score boost) const {
  if (clause_weights_.empty()) return std::make_unique<EmptyScorer>();
  if (clause_weights_.size() == 1) {
    // With one clause there is nothing to combine, so the boost goes straight to its own scorer; a
    // lone MustNot has no including part to subtract from, hence no docs.
    const ClauseWeight& only = clause_weights_.front();
    if (only.occur == Occurrence::MustNot) return std::make_unique<EmptyScorer>();
    return only.weight->scorer(reader, boost);
  }
  return scoring_on_ ? planned_scorer<ScoreSum>(*this, reader, boost) : planned_scorer<ScoreNone>(*this, reader, boost);
}

EngineResult<Explanation> BooleanWeight::explain(const SegmentReader& reader, DocId doc) const {
  auto opened = scorer(reader, 1.0f);
  if (!opened) return std::unexpected(std::move(opened.error()));
  Scorer& scorer = **opened;
  // A scorer moves forward only, so one that already stands past the doc rules it out without a
  // seek.
  if (scorer.doc() > doc || scorer.seek(doc) != doc) {
    // Damaged data also ends a scorer early, so the failure is looked up before the doc is called
    // a non-match.
    if (const EngineError* failure = scorer.failure()) return std::unexpected(*failure);
    return std::unexpected(doc_does_not_match(doc));
  }
  if (!scoring_on_) return Explanation("BooleanQuery with no scoring", 1.0f);
  // The value comes from the combined scorer and not from adding up the details, so it stands even
  // if a clause's detail is left out.
  Explanation sum("BooleanClause. sum of ...", scorer.score());
  for (const ClauseWeight& clause : clause_weights_) {
    if (clause.occur == Occurrence::MustNot) continue;
    // A clause that cannot explain the doc is left out of the sum, not an error.
    if (auto detail = clause.weight->explain(reader, doc)) sum.add_detail(std::move(*detail));
  }
  return sum;
}

EngineResult<std::uint32_t> BooleanWeight::count(const SegmentReader& reader) const {
  auto opened = scorer(reader, 1.0f);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return count_alive(**opened, reader);
}

EngineResult<void> BooleanWeight::for_each(const SegmentReader& reader, DocScoreCallback callback) const {
  auto opened = planned_scorer<ScoreSum>(*this, reader, 1.0f);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return for_each_scorer(**opened, callback);
}

EngineResult<void> BooleanWeight::for_each_no_score(const SegmentReader& reader, DocBufferCallback callback) const {
  auto opened = planned_scorer<ScoreNone>(*this, reader, 1.0f);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return for_each_no_score_scorer(**opened, callback);
}

EngineResult<void> BooleanWeight::for_each_pruning(Score threshold, const SegmentReader& reader,
                                                   PruningCallback callback) const {
  auto planned = plan_boolean<ScoreSum>(*this, reader, 1.0f);
  if (!planned) return std::unexpected(std::move(planned.error()));
  // block_wand works on the list inside the plan, which lives until this call returns. A plan with
  // a required part or remaining exclusions arrives as a ScorerBox instead.
  if (auto* terms = std::get_if<TermScorerList>(&*planned)) return block_wand(*terms, threshold, callback);
  return for_each_pruning_scorer(threshold, *std::get<ScorerBox>(*planned), callback);
}

}  // namespace orvalin
