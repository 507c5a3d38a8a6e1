#pragma once
// The benchmark's queries: runs of 2 to 5 consecutive words cut from random glosses, words
// being the [a-z0-9]+ runs of the lower-cased gloss, joined by single spaces. The same seed
// always gives the same runs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaran::bench {

// The [a-z0-9]+ runs of the ASCII-lower-cased text.
std::vector<std::string> gloss_words(std::string_view gloss);

// `count` runs drawn from the glosses of two words or more (none when there is no such gloss).
std::vector<std::string> gloss_queries(const std::vector<std::string>& glosses, std::size_t count,
                                       std::uint64_t seed);

}  // namespace tolvaran::bench
