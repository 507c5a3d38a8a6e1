/*
 * Turns a pair of bounds into one inclusive range of column values and chooses the scorer that
 * walks it. Excluded ends are moved one step inwards, after the values that have no next or
 * previous step are answered with an empty scorer. The column is moved into the scorer last, once
 * its extremes and index have been read.
 */
#include "engine/query/range_query/column_range_scorer.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/query/all_scorer.h"
#include "engine/query/empty_scorer.h"

namespace orvalin {

ScorerBox code_range_scorer(Column<std::uint64_t> column, const CodeBound& lower, const CodeBound& upper,
                            Score boost) {
  constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t min = column.values->min_value();
  const std::uint64_t max = column.values->max_value();

  std::uint64_t start = min;
  if (lower.kind == BoundKind::Included) start = lower.value;
  if (lower.kind == BoundKind::Excluded) {
    // Adding 1 to the last code would wrap to 0 and turn a range that matches nothing into one
    // open from the bottom.
    if (lower.value == kLast) return std::make_unique<EmptyScorer>();
    start = lower.value + 1;
  }
  start = std::max(start, min);
  std::uint64_t end = max;
  if (upper.kind == BoundKind::Included) end = upper.value;
  if (upper.kind == BoundKind::Excluded) {
    if (upper.value == 0) return std::make_unique<EmptyScorer>();
    end = upper.value - 1;
  }
  // Catches crossed bounds and ranges below the column: with a smallest value of 10, Excluded 5
  // above gives end 4 against start 10.
  if (end < start) return std::make_unique<EmptyScorer>();

  const ColumnIndexKind index_kind = column.index.kind();
  const std::uint32_t column_docs = column.num_docs();
  // A range covering every value selects every doc only if no doc lacks a value, hence the look at
  // the index kind.
  const bool every_doc = index_kind == ColumnIndexKind::Full || (index_kind == ColumnIndexKind::Empty && column_docs == 0);
  if (min >= start && max <= end && every_doc) {
    if (boost == 1.0f) return std::make_unique<AllScorer>(column_docs);
    return std::make_unique<AllDocsScorer>(AllScorer(column_docs), boost);
  }
  return std::make_unique<CodeRangeScorer>(
      RangeDocSet<std::uint64_t>(std::move(column), columnar::ValueRange<std::uint64_t>{start, end}), boost);
}

ScorerBox ip_range_scorer(IpColumn column, const IpBound& lower, const IpBound& upper, Score boost) {
  using columnar::ipv6_from_u128;
  using columnar::u128_from_ipv6;
  const columnar::u128 kLast = ~columnar::u128{0};

  columnar::Ipv6Addr start = column.values->min_value();
  if (lower.kind == BoundKind::Included) start = lower.value;
  if (lower.kind == BoundKind::Excluded) {
    // Addresses are stepped as 128-bit integers, so the carry crosses bytes: excluding ::ff starts
    // at ::100.
    const columnar::u128 value = u128_from_ipv6(lower.value);
    if (value == kLast) return std::make_unique<EmptyScorer>();
    start = ipv6_from_u128(value + 1);
  }
  columnar::Ipv6Addr end = column.values->max_value();
  if (upper.kind == BoundKind::Included) end = upper.value;
  if (upper.kind == BoundKind::Excluded) {
    const columnar::u128 value = u128_from_ipv6(upper.value);
    if (value == 0) return std::make_unique<EmptyScorer>();
    end = ipv6_from_u128(value - 1);
  }
  return std::make_unique<IpRangeScorer>(
      RangeDocSet<columnar::Ipv6Addr>(std::move(column), columnar::ValueRange<columnar::Ipv6Addr>{start, end}), boost);
}

}  // namespace orvalin
