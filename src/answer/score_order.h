#pragma once
// Stable ordering by a 32-bit float score, highest first. A NaN score never counts as higher
// than another, and the order never depends on the comparison being a strict weak order (which
// NaN breaks), so this is used in place of std::stable_sort for scores.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace tolvaran {

namespace score_order_detail {

template <class T, class Key>
void insertion(std::vector<T>& items, std::size_t from, std::size_t to, Key& key) {
  for (std::size_t i = from + 1; i < to; ++i) {
    T item = std::move(items[i]);
    const float score = key(item);
    std::size_t j = i;
    while (j > from && score > key(items[j - 1])) {
      items[j] = std::move(items[j - 1]);
      --j;
    }
    items[j] = std::move(item);
  }
}

}  // namespace score_order_detail

// Lists of up to 20 items are sorted by insertion; longer ones by a merge of insertion-sorted
// runs, which gives the same order for comparable scores.
template <class T, class Key>
void sort_by_score_descending(std::vector<T>& items, Key key) {
  constexpr std::size_t kRun = 20;
  const std::size_t n = items.size();
  for (std::size_t from = 0; from < n; from += kRun) score_order_detail::insertion(items, from, std::min(n, from + kRun), key);
  if (n <= kRun) return;
  std::vector<T> buffer;
  buffer.reserve(n);
  for (std::size_t width = kRun; width < n; width *= 2) {
    buffer.clear();
    for (std::size_t left = 0; left < n; left += 2 * width) {
      const std::size_t middle = std::min(n, left + width), right = std::min(n, left + 2 * width);
      std::size_t a = left, b = middle;
      while (a < middle && b < right) {
        // Take from the right run only when it is strictly higher: equal scores keep their order.
        if (key(items[b]) > key(items[a])) {
          buffer.push_back(std::move(items[b++]));
        } else {
          buffer.push_back(std::move(items[a++]));
        }
      }
      while (a < middle) buffer.push_back(std::move(items[a++]));
      while (b < right) buffer.push_back(std::move(items[b++]));
    }
    for (std::size_t i = 0; i < n; ++i) items[i] = std::move(buffer[i]);
  }
}

}  // namespace tolvaran
