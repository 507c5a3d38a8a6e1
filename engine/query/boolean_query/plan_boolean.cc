/*
 * Turns the clause scorers of a segment into one plan. They are grouped by occurrence and stripped
 * of match-all and match-none scorers, whose counts settle some empty plans and lower the Should
 * minimum. What is left of that minimum picks how the Should part joins the Must part, and
 * exclusions are subtracted last. Order matters: list sizes are read after stripping and before
 * the lists are moved into scorers.
 */
#include "engine/query/boolean_query/plan_boolean.h"

#include <optional>
#include <utility>

#include "engine/query/all_scorer.h"
#include "engine/query/empty_scorer.h"
#include "engine/query/exclusion_scorer.h"
#include "engine/query/intersection.h"
#include "engine/query/minimum_match_scorer.h"
#include "engine/query/must_with_should_scorer.h"
#include "engine/query/scorer_helpers.h"
#include "engine/query/union/buffered_union.h"

namespace orvalin {
namespace {

PlannedScorer empty_plan() { return ScorerBox(std::make_unique<EmptyScorer>()); }

// The required part alone, or nothing when there is none.
PlannedScorer required_or_empty(std::optional<ScorerBox> required) {
  if (!required) return empty_plan();
  return std::move(*required);
}

// The excluded scorers subtracted from the including part: one term scorer is held by value.
ScorerBox exclude_all(ScorerBox including, std::vector<ScorerBox> excluded) {
  if (excluded.size() == 1) {
    // The box is opened to see whether it holds a term scorer; if not, the variant hands a box
    // back. An empty list does not reach this function, because the planner returns first.
    auto taken = take_term_scorer(std::move(excluded.front()));
    if (auto* term = std::get_if<TermScorer>(&taken)) return exclude_docs(std::move(including), std::move(*term));
    return exclude_docs(std::move(including), std::move(std::get<ScorerBox>(taken)));
  }
  return exclude_docs(std::move(including), std::move(excluded));
}

}  // namespace

EngineResult<ClauseGroups> group_clause_scorers(const std::vector<ClauseWeight>& clause_weights,
                                                const SegmentReader& reader, Score boost) {
  ClauseGroups groups;
  for (const ClauseWeight& clause : clause_weights) {
    auto scorer = clause.weight->scorer(reader, boost);
    if (!scorer) return std::unexpected(std::move(scorer.error()));
    groups.of(clause.occur).push_back(std::move(*scorer));
  }
  return groups;
}

template <ScoreMode Mode>
EngineResult<PlannedScorer> plan_boolean(const BooleanWeight& weight, const SegmentReader& reader, Score boost) {
  auto grouped = group_clause_scorers(weight.clause_weights(), reader, boost);
  if (!grouped) return std::unexpected(std::move(grouped.error()));
  std::vector<ScorerBox>& must = grouped->of(Occurrence::Must);
  std::vector<ScorerBox>& should = grouped->of(Occurrence::Should);
  std::vector<ScorerBox>& must_not = grouped->of(Occurrence::MustNot);
  const ScoreFactory& factory = weight.score_factory();
  const std::uint32_t max_doc = reader.max_doc();
  const std::uint32_t num_docs = reader.num_docs();

  const StrippedScorers must_removed = strip_all_and_empty(must);
  if (must_removed.empty > 0) return empty_plan();
  // Match-none Should scorers just vanish here, which shortens the list that the minimum is
  // checked against below.
  const std::size_t should_all = strip_all_and_empty(should).all;
  if (strip_all_and_empty(must_not).all > 0) return empty_plan();

  // Should clauses that matched every doc count towards the minimum.
  const std::size_t wanted = weight.minimum_number_should_match();
  // The guard keeps the unsigned difference from wrapping: 3 wanted with 1 match-all leaves 2,
  // while 1 wanted with 2 match-all leaves 0.
  const std::size_t minimum = wanted > should_all ? wanted - should_all : 0;
  // A minimum of 2 with one scorer left cannot be met. Past this line a minimum above 0 implies a
  // non-empty Should list.
  if (minimum > should.size()) return empty_plan();

  PlannedScorer including;
  if (minimum == 0 && should.empty()) {
    // Match-all Should clauses are counted in with the Must ones: without them a query made of
    // such clauses alone would have no required part and come out empty.
    including = required_or_empty(required_scorer(std::move(must), must_removed.all + should_all, max_doc, num_docs));
  } else if (minimum == 0) {
    PlannedScorer optional = union_scorers<Mode>(std::move(should), factory, num_docs);
    std::optional<ScorerBox> required = required_scorer(std::move(must), must_removed.all, max_doc, num_docs);
    if (!required && should_all == 0) {
      including = std::move(optional);
    } else if (!required) {
      // Every doc matches; with scoring on, the optional docs add their score to the 1 of each.
      if (weight.scoring_on()) {
        std::vector<ScorerBox> children;
        children.push_back(box_planned<Mode>(std::move(optional), factory, num_docs));
        children.push_back(std::make_unique<AllScorer>(max_doc));
        including = ScorerBox(build_union<Mode>(std::move(children), factory, num_docs));
      } else {
        including = ScorerBox(std::make_unique<AllScorer>(max_doc));
      }
    } else if (weight.scoring_on()) {
      including = ScorerBox(std::make_unique<MustWithShouldScorer>(
          std::move(*required), box_planned<Mode>(std::move(optional), factory, num_docs)));
    } else {
      // Without scores the optional part cannot change which docs match, so it is dropped.
      including = std::move(*required);
    }
  } else if (minimum > 1 && minimum == should.size()) {
    // Every remaining Should clause is required.
    for (ScorerBox& scorer : should) must.push_back(std::move(scorer));
    // For example, three Should clauses, one of them match-all, with a minimum of 3 leave two
    // scorers and a minimum of 2, so both join the Must list.
    including =
        required_or_empty(required_scorer(std::move(must), must_removed.all + should_all, max_doc, num_docs));
  } else {
    PlannedScorer optional;
    if (minimum == 1) {
      optional = union_scorers<Mode>(std::move(should), factory, num_docs);
    } else {
      // Here the minimum lies strictly between 1 and the number of scorers, such as 2 of 4. The
      // factory is asked for a starting score just in the summing mode.
      Score start = 0.0f;
      if constexpr (Mode::kSums) start = factory();
      optional = build_minimum_match<Mode>(std::move(should), minimum, start);
    }
    std::optional<ScorerBox> required = required_scorer(std::move(must), must_removed.all, max_doc, num_docs);
    if (!required) {
      including = std::move(optional);
    } else {
      // The minimum is a condition here, so the Should part is intersected with the required one;
      // as a mere score addition it would let through docs that miss the minimum.
      std::vector<ScorerBox> both;
      both.push_back(std::move(*required));
      both.push_back(box_planned<Mode>(std::move(optional), factory, num_docs));
      including = intersect_doc_sets(std::move(both), num_docs);
    }
  }

  // Returning before box_planned keeps a term scorer list intact for block_wand; exclusion needs a
  // single scorer to subtract from, so it boxes the plan.
  if (must_not.empty()) return including;
  return ScorerBox(exclude_all(box_planned<Mode>(std::move(including), factory, num_docs), std::move(must_not)));
}

// The template body is in this .cc, so a score mode used elsewhere needs its instantiation here or
// the link fails.
template EngineResult<PlannedScorer> plan_boolean<ScoreSum>(const BooleanWeight&, const SegmentReader&, Score);
template EngineResult<PlannedScorer> plan_boolean<ScoreNone>(const BooleanWeight&, const SegmentReader&, Score);

}  // namespace orvalin
