#pragma once
// Our own stable sort. An item moves before another only when `precedes` says it strictly
// comes first, so the result is well defined even when `precedes` is not a strict weak order
// (float keys that may be NaN), where std::stable_sort would be undefined. Runs of up to 20
// items are sorted by insertion and then merged, which gives the same order as insertion
// alone whenever the keys are comparable.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace tolvaran {

template <class T, class Precedes>
void stable_order(std::vector<T>& items, Precedes precedes) {
  constexpr std::size_t kRun = 20;
  const std::size_t n = items.size();
  for (std::size_t from = 0; from < n; from += kRun) {
    const std::size_t to = std::min(n, from + kRun);
    for (std::size_t i = from + 1; i < to; ++i) {
      T item = std::move(items[i]);
      std::size_t j = i;
      while (j > from && precedes(item, items[j - 1])) {
        items[j] = std::move(items[j - 1]);
        --j;
      }
      items[j] = std::move(item);
    }
  }
  if (n <= kRun) return;
  std::vector<T> buffer;
  buffer.reserve(n);
  for (std::size_t width = kRun; width < n; width *= 2) {
    buffer.clear();
    for (std::size_t left = 0; left < n; left += 2 * width) {
      const std::size_t middle = std::min(n, left + width), right = std::min(n, left + 2 * width);
      std::size_t a = left, b = middle;
      while (a < middle && b < right)
        buffer.push_back(precedes(items[b], items[a]) ? std::move(items[b++]) : std::move(items[a++]));
      while (a < middle) buffer.push_back(std::move(items[a++]));
      while (b < right) buffer.push_back(std::move(items[b++]));
    }
    std::move(buffer.begin(), buffer.end(), items.begin());
  }
}

}  // namespace tolvaran
