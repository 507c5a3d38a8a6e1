#pragma once
// Follow-up questions offered after an answer, written from its concept map.
#include <cstdint>
#include <string>
#include <vector>

#include "src/answer/concept_map.h"

namespace tolvaran {

// At most `count` questions: how the centre relates to each branch, then one question per
// branch link chosen by its relation name, then what else is known about the centre.
// Questions that differ only in letter case are asked once; a question about how something
// relates to itself (its two parties equal ignoring ASCII case) is never asked.
std::vector<std::string> compose_related_questions(const ConceptMap& map, std::uint64_t count);

}  // namespace tolvaran
