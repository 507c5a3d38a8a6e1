#pragma once
// Whether a question names both ends of a caution that a module states ("ginger and warfarin",
// where a module warns that ginger interacts with warfarin): such a question asks about risks
// whatever its words.
#include <span>

#include "src/answer/facts/entity_ref.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

// True when, for two different matches, an entity of one and an entity of the other in the same
// module are joined by a fact with a caution relation, in either direction. Only the first rows
// of each entity's subject range are read (as the concept map reads them), and only in modules
// that have a caution relation at all.
bool names_both_ends_of_a_caution(const KnowledgeBase& kb, std::span<const EntityMatch> matches);

}  // namespace tolvaran
