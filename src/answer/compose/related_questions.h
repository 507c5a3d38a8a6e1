#pragma once
// Follow-up questions offered after an answer, written from its concept map.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/map/concept_map.h"

namespace tolvaran {

// At most `count` questions: how the centre relates to each branch, then one question per
// branch link chosen by its relation name, then what else is known about the centre.
// Questions that differ only in letter case are asked once; a question about how something
// relates to itself (its two parties one word: the same text or stems, a derived form, or a
// qualifier naming the other party, qualifiers in parentheses aside), about a stopword or a
// joining word ("while"), or with the words of the question just `asked` is never asked.
std::vector<std::string> compose_related_questions(const ConceptMap& map, std::uint64_t count,
                                                   std::string_view asked = {});

}  // namespace tolvaran
