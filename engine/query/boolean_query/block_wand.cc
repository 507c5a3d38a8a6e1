#include "engine/query/boolean_query/block_wand.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "base/algorithm/stable_order.h"

namespace orvalin {
namespace {

// The scorer's current doc is kept beside it, so that ordering and pivot search read the
// list's own memory; every move of the scorer updates it.
struct PivotEntry {
  TermScorer* scorer;
  Score max_score;  // no doc of the scorer's term scores more
  DocId doc;
};

using PivotList = std::vector<PivotEntry>;

DocId doc_of(const PivotEntry& entry) { return entry.doc; }

// Stable by current doc: entries on one doc keep their relative order.
void order_by_doc(PivotList& list) {
  if (list.size() <= 1) return;
  tolvaran::stable_order(list, [](const PivotEntry& a, const PivotEntry& b) { return doc_of(a) < doc_of(b); });
}

// The entry at `at` has moved forward: it moves towards the end past every entry whose doc is
// strictly below its own.
void restore_order_from(PivotList& list, std::size_t at) {
  while (at + 1 < list.size() && doc_of(list[at + 1]) < doc_of(list[at])) {
    std::swap(list[at], list[at + 1]);
    ++at;
  }
}

void remove_entry(PivotList& list, std::size_t at) {
  list[at] = list.back();
  list.pop_back();
}

// The first index at which the running sum of the bounds is strictly above the threshold.
std::optional<std::size_t> find_pivot(const PivotList& list, Score threshold) {
  Score sum = 0.0f;
  for (std::size_t i = 0; i < list.size(); ++i) {
    sum += list[i].max_score;
    if (sum > threshold) return i;
  }
  return std::nullopt;
}

// The blocks under the pivot cannot beat the threshold: moves one scorer of the group
// [0, group_end) past them, the one with the largest bound (on equal bounds the one nearer the
// pivot), to the first doc after the group's smallest block end or the next doc of a scorer
// after the group, whichever comes first.
void skip_past_blocks(PivotList& list, std::size_t group_end) {
  std::size_t candidate = group_end - 1;
  DocId last = list[candidate].scorer->block_last_doc();
  Score best = list[candidate].max_score;
  for (std::size_t i = group_end - 1; i-- > 0;) {
    last = std::min(last, list[i].scorer->block_last_doc());
    if (list[i].max_score > best) {
      candidate = i;
      best = list[i].max_score;
    }
  }
  DocId target = last == TERMINATED ? TERMINATED : last + 1;
  for (std::size_t i = group_end; i < list.size(); ++i) target = std::min(target, doc_of(list[i]));
  list[candidate].doc = list[candidate].scorer->seek(target);
  restore_order_from(list, candidate);
}

// Seeks the entries before the pivot to the pivot doc, from the nearest one back. False when
// one lands elsewhere; it is removed when exhausted, else moved to its place in the order.
bool align_before_pivot(PivotList& list, std::size_t pivot, DocId pivot_doc) {
  for (std::size_t i = pivot; i-- > 0;) {
    const DocId reached = list[i].scorer->seek(pivot_doc);
    list[i].doc = reached;
    if (reached == pivot_doc) continue;
    if (reached == TERMINATED) remove_entry(list, i);
    restore_order_from(list, i);
    return false;
  }
  return true;
}

// Advances every entry of the group, drops the exhausted entries of the whole list and orders
// the rest again.
void advance_group(PivotList& list, std::size_t group_end) {
  bool exhausted = doc_of(list.back()) == TERMINATED;
  for (std::size_t i = 0; i < group_end; ++i) {
    list[i].doc = list[i].scorer->advance();
    exhausted = exhausted || list[i].doc == TERMINATED;
  }
  if (!exhausted) {
    // Only the group is out of place: each of its entries, the last first, moves past the
    // smaller docs after it, before equal ones, which orders the list as the stable sort does.
    for (std::size_t i = group_end; i-- > 0;) restore_order_from(list, i);
    return;
  }
  for (std::size_t i = 0; i < list.size();) {
    if (doc_of(list[i]) == TERMINATED) {
      remove_entry(list, i);
    } else {
      ++i;
    }
  }
  order_by_doc(list);
}

}  // namespace

EngineResult<void> block_wand(std::vector<TermScorer>& scorers, Score threshold, PruningCallback callback) {
  PivotList list;
  list.reserve(scorers.size());
  for (TermScorer& scorer : scorers) list.push_back({&scorer, scorer.max_possible_score(), scorer.doc()});
  order_by_doc(list);

  while (!list.empty()) {
    const std::optional<std::size_t> pivot = find_pivot(list, threshold);
    if (!pivot) break;
    const DocId pivot_doc = doc_of(list[*pivot]);
    if (pivot_doc == TERMINATED) break;
    std::size_t group_end = *pivot + 1;
    while (group_end < list.size() && doc_of(list[group_end]) == pivot_doc) ++group_end;

    Score bound = 0.0f;
    for (std::size_t i = 0; i < group_end; ++i) {
      list[i].scorer->skip_to_block(pivot_doc);
      bound += list[i].scorer->block_max_score();
    }
    if (bound <= threshold) {
      skip_past_blocks(list, group_end);
      continue;
    }
    if (!align_before_pivot(list, *pivot, pivot_doc)) continue;

    Score sum = 0.0f;
    for (std::size_t i = 0; i < group_end; ++i) sum += list[i].scorer->score();
    if (sum > threshold) threshold = callback(pivot_doc, sum);
    advance_group(list, group_end);
  }

  for (const TermScorer& scorer : scorers) {
    if (const EngineError* failure = scorer.failure()) return std::unexpected(*failure);
  }
  return {};
}

}  // namespace orvalin
