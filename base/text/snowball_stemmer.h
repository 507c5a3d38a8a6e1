#pragma once
// The English Snowball (Porter2) stemmer, one stemmer object per thread.
#include <optional>
#include <string_view>

namespace tolvaran {

// The stem of `word`, exactly as the English Snowball algorithm gives it (no length or
// character rules, no case folding). The view points into this thread's stemmer and stays
// valid until its next call on the same thread. Empty when the stemmer is unavailable (it
// could not be created, or ran out of memory) or the word is longer than it accepts.
std::optional<std::string_view> snowball_english_stem(std::string_view word);

}  // namespace tolvaran
