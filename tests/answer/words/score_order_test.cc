// Sorting by score through (score, place) pairs must give exactly the order that sorting the
// records themselves gives, NaN scores and ties included.
#include "src/answer/scoring/score_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tolvaran {
namespace {

struct Record {
  float score;
  std::string payload;  // moved with the record
};

TEST(SortByScoreDescending, SameOrderAsSortingTheRecords) {
  for (std::size_t n : {0u, 1u, 2u, 20u, 21u, 250u, 611u}) {
    std::mt19937 random(static_cast<unsigned>(n) + 7);
    std::vector<Record> records;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned roll = random() % 10;
      const float score = roll == 0 ? std::nanf("") : roll == 1 ? -0.0f : static_cast<float>(random() % 9) / 4.0f;
      records.push_back({score, "record " + std::to_string(i)});
    }
    std::vector<Record> expected = records;
    stable_order(expected, [](const Record& a, const Record& b) { return a.score > b.score; });
    sort_by_score_descending(records, [](const Record& r) { return r.score; });
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(records[i].payload, expected[i].payload) << "n " << n << " at " << i;
  }
}

}  // namespace
}  // namespace tolvaran
