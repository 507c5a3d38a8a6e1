#pragma once
// Stable ordering by a 32-bit float score, highest first. A NaN score never counts as higher
// than another.
#include <cstddef>
#include <utility>
#include <vector>

#include "base/algorithm/stable_order.h"

namespace tolvaran {

// Sorts (score, place) pairs with the items' comparison, so the order is the one that sorting
// the items themselves gives, then moves each item once: the items may be large records.
template <class T, class Key>
void sort_by_score_descending(std::vector<T>& items, Key key) {
  struct Place {
    float score;
    std::size_t index;
  };
  std::vector<Place> places;
  places.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) places.push_back(Place{key(items[i]), i});
  stable_order(places, [](const Place& a, const Place& b) { return a.score > b.score; });
  std::vector<T> ordered;
  ordered.reserve(items.size());
  for (const Place& place : places) ordered.push_back(std::move(items[place.index]));
  items = std::move(ordered);
}

}  // namespace tolvaran
