#pragma once
// Names people misspell: a word that no module names, one letter away from a name that a remedy
// module speaks of a thing by, is that name ("tumeric", "warfrin", "wafarin", "nausia").
#include <string>
#include <vector>

#include "src/modules/knowledge_base.h"

namespace tolvaran {

// The tokens with each such word read as the name it misses. A word is read so only where one
// name alone is a letter away: one left out, added, changed, or two side by side swapped. Short
// words and names ("iron", "zinc") are left as written, as a letter turns them into other words.
std::vector<std::string> respell_held_names(const KnowledgeBase& base, std::vector<std::string> tokens);

}  // namespace tolvaran
