/*
 * Ranks counted terms with one comparison shared by two stable algorithms, so the order comes out
 * the same whichever of them the length of the list selects.
 */
#include "src/search/term_counts.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tolvaran {
namespace {

constexpr std::size_t kInsertionSortLimit = 20;

// std::string compares bytes as unsigned char, a prefix before the longer text.
bool ranks_before(const TermCount& a, const TermCount& b) {
  if (a.second != b.second) return a.second > b.second;
  return a.first < b.first;
}

}  // namespace

void insertion_sort_term_counts(std::span<TermCount> counts) {
  for (std::size_t i = 1; i < counts.size(); ++i) {
    TermCount moving = std::move(counts[i]);
    std::size_t j = i;
    // The comparison is strict, so the shift stops at an equal pair and equal pairs keep their
    // order. For counts 5, 2, 3, the 3 passes the 2 and stops at the 5.
    for (; j > 0 && ranks_before(moving, counts[j - 1]); --j) counts[j] = std::move(counts[j - 1]);
    counts[j] = std::move(moving);
  }
}

void sort_term_counts(std::span<TermCount> counts) {
  if (counts.size() <= kInsertionSortLimit) {
    insertion_sort_term_counts(counts);
  } else {
    std::stable_sort(counts.begin(), counts.end(), ranks_before);
  }
}

}  // namespace tolvaran
