// Our stable sort: equal keys keep their order, long lists match insertion order, and NaN keys
// give a defined result instead of undefined behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/algorithm/stable_order.h"

namespace tolvaran {
namespace {

struct ScoredItem {
  float score;
  int id;
};

bool higher(const ScoredItem& a, const ScoredItem& b) { return a.score > b.score; }

TEST(StableOrder, HighestFirstEqualKeysKeepOrder) {
  for (std::size_t n : {0u, 1u, 2u, 19u, 20u, 21u, 57u, 1000u}) {
    std::mt19937 random(static_cast<unsigned>(n));
    std::vector<ScoredItem> items;
    for (std::size_t i = 0; i < n; ++i) items.push_back({static_cast<float>(random() % 7), static_cast<int>(i)});
    std::vector<ScoredItem> expected = items;
    std::stable_sort(expected.begin(), expected.end(), higher);  // keys are comparable here
    stable_order(items, higher);
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(items[i].id, expected[i].id) << "n " << n << " at " << i;
  }
}

TEST(StableOrder, NaNKeysAreHandled) {
  std::vector<ScoredItem> items;
  for (int i = 0; i < 100; ++i) items.push_back({i % 5 == 0 ? std::nanf("") : static_cast<float>(i % 13), i});
  stable_order(items, higher);
  ASSERT_EQ(items.size(), 100u);
  std::vector<bool> seen(100);
  for (const ScoredItem& item : items) seen[static_cast<std::size_t>(item.id)] = true;
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
}

}  // namespace
}  // namespace tolvaran
