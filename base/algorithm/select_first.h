#pragma once
// Our own selection. After select_first(items, n, precedes) the n items that come first under
// `precedes` stand in places [0, n), in no particular order, and the item at place n comes
// first among the rest. Quick-select with a median-of-three pivot: expected linear time.
//
// Every index stays inside the current range whatever `precedes` answers, so a comparator that
// is not a strict weak order (float keys that may be NaN) gives some arrangement of the same
// items, never undefined behaviour as with std::nth_element.
#include <cstddef>
#include <utility>
#include <vector>

namespace tolvaran {

// `n` must be below items.size().
template <class T, class Precedes>
void select_first(std::vector<T>& items, std::size_t n, Precedes precedes) {
  using std::swap;
  std::size_t lo = 0, hi = items.size() - 1;  // the range still to split, both ends included
  while (lo < hi) {
    // Median of three to `hi`, the pivot's place during the split.
    const std::size_t mid = lo + (hi - lo) / 2;
    if (precedes(items[mid], items[lo])) swap(items[mid], items[lo]);
    if (precedes(items[hi], items[lo])) swap(items[hi], items[lo]);
    if (precedes(items[mid], items[hi])) swap(items[mid], items[hi]);
    std::size_t store = lo;
    for (std::size_t i = lo; i < hi; ++i) {
      if (precedes(items[i], items[hi])) swap(items[i], items[store++]);
    }
    swap(items[store], items[hi]);
    if (store == n) return;
    if (n < store) {
      hi = store - 1;
    } else {
      lo = store + 1;
    }
  }
}

}  // namespace tolvaran
