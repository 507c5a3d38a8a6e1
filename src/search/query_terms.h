#pragma once
// Widening a question word with the forms of it that the module indexes hold.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "src/search/search_index_set.h"

namespace tolvaran {

inline constexpr std::size_t kMaxQueryVariants = 23;
inline constexpr std::size_t kVariantTermsPerSegment = 20000;

// The word itself, then at most 23 terms of the modules' statement field that are variants of
// it, most documents (summed over every index) first, ties in byte order. Words shorter than 4
// bytes or holding a digit or a non-ASCII byte are not widened. Results are cached per word
// in the set. Never empty; never fails.
std::vector<std::string> expand_query_terms(const SearchIndexSet& set, std::string_view word);

}  // namespace tolvaran
