/*
 * Checks that sort_term_counts and insertion_sort_term_counts put (text, count) pairs in the same
 * order. One test fixes the order with a hand-written list; the other compares both functions with
 * a stable sort on random lists of 0 to 300 pairs.
 */
#include "src/search/term_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace tolvaran {
namespace {

using Counts = std::vector<TermCount>;

TEST(SortTermCounts, HigherCountFirstThenTextBytesWithPrefixFirst) {
  Counts counts = {{"b", 2}, {"ab", 5}, {"\xC3\xA9t\xC3\xA9", 5}, {"zz", 5}, {"a", 5}, {"c", 9}, {"", 2}};
  // "\xC3" follows "zz" because bytes compare as unsigned; as signed chars it would come before
  // "a".
  const Counts expected = {{"c", 9}, {"a", 5}, {"ab", 5}, {"zz", 5}, {"\xC3\xA9t\xC3\xA9", 5}, {"", 2}, {"b", 2}};
  Counts by_insertion = counts;
  sort_term_counts(counts);
  insertion_sort_term_counts(by_insertion);
  EXPECT_EQ(counts, expected);
  EXPECT_EQ(by_insertion, expected);
}

// Both paths (up to 20 pairs by insertion, longer lists by merging) give one order, that of
// an independent reference on lists with many ties.
TEST(SortTermCounts, InsertionAndLongListPathsAgreeWithReference) {
  // The fixed seed gives the same lists on each run.
  std::mt19937 rng(7);
  const std::vector<std::string> texts = {"", "a", "ab", "abc", "b", "\x7F", "\x80", "\xFF"};
  for (std::size_t size : {0, 1, 2, 19, 20, 21, 64, 300}) {
    Counts counts;
    // Only 8 x 4 = 32 different pairs exist, so the lists of 64 and 300 must contain duplicates.
    for (std::size_t i = 0; i < size; ++i) counts.emplace_back(texts[rng() % texts.size()], rng() % 4);

    Counts reference = counts;
    std::stable_sort(reference.begin(), reference.end(), [](const TermCount& x, const TermCount& y) {
      if (x.second != y.second) return x.second > y.second;
      return std::lexicographical_compare(
          x.first.begin(), x.first.end(), y.first.begin(), y.first.end(),
          [](char p, char q) { return static_cast<unsigned char>(p) < static_cast<unsigned char>(q); });
    });
    Counts by_insertion = counts;
    sort_term_counts(counts);
    insertion_sort_term_counts(by_insertion);
    EXPECT_EQ(counts, reference) << size;
    EXPECT_EQ(by_insertion, reference) << size;
  }
}

}  // namespace
}  // namespace tolvaran
