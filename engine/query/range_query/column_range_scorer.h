#pragma once
// The scorers of a range over one opened column: a range of codes (numbers, dates, ordinals)
// and a range of addresses. A range that matches nothing gives an EmptyScorer; a range that
// holds every value of a column with a value for every doc gives every doc of the column.
#include <cstdint>

#include "engine/columnar/column/column.h"
#include "engine/columnar/open/dynamic_column.h"
#include "engine/query/range_query/fast_field_bounds.h"
#include "engine/query/range_query/fixed_score_scorer.h"
#include "engine/query/range_query/range_doc_set.h"
#include "engine/query/scorer.h"

namespace orvalin {

class AllScorer;

using CodeRangeScorer = FixedScoreScorer<RangeDocSet<std::uint64_t>>;
using IpRangeScorer = FixedScoreScorer<RangeDocSet<columnar::Ipv6Addr>>;
// Every doc of a column, each scoring a boost other than 1.
using AllDocsScorer = FixedScoreScorer<AllScorer>;

// The lower bound is raised to the column's smallest value; an unbounded end takes the
// column's extremes. Every doc of the column is an AllScorer when the boost is 1 (a NaN boost
// is not), else an AllDocsScorer.
ScorerBox code_range_scorer(Column<std::uint64_t> column, const CodeBound& lower, const CodeBound& upper,
                            Score boost);
// Unbounded ends take the column's extremes; nothing else is adjusted.
ScorerBox ip_range_scorer(IpColumn column, const IpBound& lower, const IpBound& upper, Score boost);

}  // namespace orvalin
