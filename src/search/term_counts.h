#pragma once
// The order in which counted terms are ranked: keyword search sorts the variant terms of a
// question word this way.
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace tolvaran {

using TermCount = std::pair<std::string, std::uint64_t>;

// Stable: higher count first; equal counts by text bytes ascending, a prefix first.
void sort_term_counts(std::span<TermCount> counts);

// The same order by insertion; sort_term_counts uses it for lists of up to 20 pairs.
void insertion_sort_term_counts(std::span<TermCount> counts);

}  // namespace tolvaran
