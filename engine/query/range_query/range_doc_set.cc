#include "engine/query/range_query/range_doc_set.h"

#include <algorithm>

#include "engine/columnar/column_values/u128_based/compact_space_views.h"

namespace orvalin {

template <class T>
RangeDocSet<T>::RangeDocSet(Column<T> column, columnar::ValueRange<T> range)
    : column_(std::move(column)), range_(range), column_docs_(column_.num_docs()) {
  loaded_.reserve(32);
  if (range_.start > column_.values->max_value() || range_.end < column_.values->min_value()) {
    next_fetch_start_ = TERMINATED;
    return;
  }
  fetch();
}

template <class T>
void RangeDocSet<T>::fetch() {
  while (next_fetch_start_ < column_docs_) {
    const std::uint64_t window_end = std::uint64_t{next_fetch_start_} + fetch_horizon_;
    const auto end = static_cast<DocId>(std::min<std::uint64_t>(window_end, column_docs_));
    const std::optional<DocId> last_loaded = loaded_.empty() ? std::nullopt : std::optional(loaded_.back());
    loaded_.clear();
    cursor_ = 0;
    load_window(column_.index.doc_range_to_row_range(DocRange{next_fetch_start_, end}));
    // A doc whose values straddle two windows is returned once.
    while (last_loaded && cursor_ < loaded_.size() && loaded_[cursor_] == *last_loaded) ++cursor_;
    next_fetch_start_ = end;
    if (window_end >= column_docs_) return;
    fetch_horizon_ = std::min(fetch_horizon_ * 2, kLargestFetchHorizon);
    if (cursor_ < loaded_.size()) return;
  }
}

template <class T>
void RangeDocSet<T>::load_window(columnar::RowRange rows) {
  if (rows.end - rows.start <= kLargestFetchHorizon) {
    column_.values->row_ids_in_value_range(range_, rows, loaded_);
    column_.index.value_rows_to_doc_ids(next_fetch_start_, loaded_);
    return;
  }
  // Only a multivalued column has more rows than docs. Its rows are read a part at a time, so
  // that a column stating billions of values for a few docs never needs a vector of them all;
  // a doc whose values straddle two parts is kept once.
  std::vector<std::uint32_t> part;
  for (std::uint32_t start = rows.start; start < rows.end;) {
    const std::uint32_t part_end = rows.end - start > kLargestFetchHorizon ? start + kLargestFetchHorizon : rows.end;
    part.clear();
    column_.values->row_ids_in_value_range(range_, {start, part_end}, part);
    // Rows ascend, so the docs of this part start at or after the last doc found.
    column_.index.value_rows_to_doc_ids(loaded_.empty() ? next_fetch_start_ : loaded_.back(), part);
    auto first = part.begin();
    if (first != part.end() && !loaded_.empty() && *first == loaded_.back()) ++first;
    loaded_.insert(loaded_.end(), first, part.end());
    start = part_end;
  }
}

template <class T>
DocId RangeDocSet<T>::advance() {
  ++cursor_;
  if (cursor_ >= loaded_.size()) fetch();
  return doc();
}

template <class T>
DocId RangeDocSet<T>::seek(DocId target) {
  if (!last_seek_target_ || target - *last_seek_target_ >= kLongSeek) fetch_horizon_ = kFirstFetchHorizon;
  next_fetch_start_ = std::max(next_fetch_start_, target);
  while (true) {
    while (cursor_ < loaded_.size() && loaded_[cursor_] < target) ++cursor_;
    if (cursor_ < loaded_.size() || next_fetch_start_ >= column_docs_) break;
    fetch();
  }
  last_seek_target_ = target;
  return doc();
}

template <class T>
SeekExactResult RangeDocSet<T>::seek_exact(DocId target) {
  if (target > kLastPossibleDoc) return {true, target};
  DocId current = doc();
  if (current < target) current = seek(target);
  return {current != target, current};
}

template class RangeDocSet<std::uint64_t>;
template class RangeDocSet<columnar::Ipv6Addr>;

}  // namespace orvalin
