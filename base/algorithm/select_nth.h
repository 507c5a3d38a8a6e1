#pragma once
// Quick-select that stays well defined when `precedes` is not a strict weak order (float keys
// that may be NaN): every index stays inside the range and each round removes its pivot, so it
// ends after at most n rounds whatever the comparator answers. With a consistent comparator
// the item at `nth` is the one a sort would put there, no item before it comes after it and
// no item after it comes before it.
#include <cstddef>
#include <utility>
#include <vector>

namespace tolvaran {

template <class T, class Precedes>
void select_nth(std::vector<T>& items, std::size_t nth, Precedes precedes) {
  if (nth >= items.size()) return;
  std::size_t low = 0;
  std::size_t high = items.size();  // the range still to split is [low, high)
  while (high - low > 1) {
    // The middle item as pivot keeps sorted and reversed input linear.
    std::swap(items[low + (high - low) / 2], items[high - 1]);
    std::size_t store = low;
    for (std::size_t i = low; i + 1 < high; ++i) {
      if (precedes(items[i], items[high - 1])) std::swap(items[i], items[store++]);
    }
    std::swap(items[store], items[high - 1]);
    if (store == nth) return;
    if (nth < store) {
      high = store;
    } else {
      low = store + 1;
    }
  }
}

}  // namespace tolvaran
