#pragma once
// The entities most often joined to a subject by stored facts, across every loaded module,
// shaped as concept-map branches.
#include <string_view>
#include <vector>

#include "src/answer/map/concept_map.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

// At most 8 branches, strongest first, for the subject key (the subject lower-cased). Each
// branch is a neighbour's stored name with up to 5 links labelled "RELATION ->" (the subject
// is the fact's subject) or "RELATION <-" (the neighbour is), each link's object being the
// neighbour's name again; its count is the sum over all its labels. Empty when no module
// knows the subject. Never fails.
std::vector<ConceptBranch> expand_neighbors(const KnowledgeBase& base, std::string_view subject_key);

}  // namespace tolvaran
