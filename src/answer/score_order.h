#pragma once
// Stable ordering by a 32-bit float score, highest first. A NaN score never counts as higher
// than another.
#include <vector>

#include "base/algorithm/stable_order.h"

namespace tolvaran {

template <class T, class Key>
void sort_by_score_descending(std::vector<T>& items, Key key) {
  stable_order(items, [&key](const T& a, const T& b) { return key(a) > key(b); });
}

}  // namespace tolvaran
