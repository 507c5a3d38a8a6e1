#pragma once
// Common derived forms of a word that share no stem with it ("asleep" of "sleep", "anxious"
// of "anxiety"), so that stemming and prefix scans cannot find them: a question about sleep is
// answered by a fact about falling asleep.
#include <string_view>
#include <vector>

namespace tolvaran {

// The listed forms derived from `word` or from which `word` derives; none for most words.
std::vector<std::string_view> derived_forms(std::string_view word);

}  // namespace tolvaran
