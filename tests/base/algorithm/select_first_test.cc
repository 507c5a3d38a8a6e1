// Our selection: the first n items under the order end up in front, the next best right after
// them, and keys that are not comparable (NaN) still give a rearrangement of the same items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "base/algorithm/select_first.h"

namespace tolvaran {
namespace {

struct Item {
  float score;
  int id;
};

// Higher score first, then lower id: a total order on distinct ids while no score is NaN.
bool precedes(const Item& a, const Item& b) {
  if (a.score > b.score) return true;
  if (b.score > a.score) return false;
  return a.id < b.id;
}

std::vector<int> ids(const std::vector<Item>& items, std::size_t from, std::size_t to) {
  std::vector<int> out;
  for (std::size_t i = from; i < to; ++i) out.push_back(items[i].id);
  std::ranges::sort(out);
  return out;
}

TEST(SelectFirst, FrontHoldsTheBestAndTheNextBestFollows) {
  std::mt19937 random(7);
  for (std::size_t size : {1u, 2u, 3u, 10u, 129u, 1000u}) {
    for (int round = 0; round < 20; ++round) {
      std::vector<Item> items;
      for (std::size_t i = 0; i < size; ++i) {
        // Few distinct scores, so ties are decided by id; sometimes already in order.
        const float score = round % 5 == 0 ? -static_cast<float>(i) : static_cast<float>(random() % 5);
        items.push_back({score, static_cast<int>(i)});
      }
      std::vector<Item> sorted = items;
      std::ranges::sort(sorted, precedes);
      const std::size_t n = random() % size;
      select_first(items, n, precedes);
      ASSERT_EQ(ids(items, 0, n), ids(sorted, 0, n)) << "size " << size << " n " << n;
      ASSERT_EQ(items[n].id, sorted[n].id) << "size " << size << " n " << n;
      ASSERT_EQ(ids(items, 0, size), ids(sorted, 0, size));
    }
  }
}

TEST(SelectFirst, NanScoresKeepEveryItem) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    std::vector<Item> items;
    const std::size_t size = 2 + random() % 60;
    for (std::size_t i = 0; i < size; ++i) {
      const float score = random() % 3 == 0 ? std::nanf("") : static_cast<float>(random() % 4);
      items.push_back({score, static_cast<int>(i)});
    }
    select_first(items, random() % size, precedes);
    std::vector<int> expected(size);
    for (std::size_t i = 0; i < size; ++i) expected[i] = static_cast<int>(i);
    ASSERT_EQ(ids(items, 0, size), expected);
  }
}

}  // namespace
}  // namespace tolvaran
