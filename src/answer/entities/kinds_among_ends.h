#pragma once
// The ends of an answer's facts that are kinds of what a question names: "blood thinners" names
// the anticoagulant, and a caution about warfarin, a kind of anticoagulant, speaks of it.
#include <span>
#include <string>
#include <vector>

#include "src/answer/facts/entity_ref.h"
#include "src/answer/facts/supporting_fact.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

// The names of the facts' ends (subject or object, as the facts carry them) that some module
// files under one of `kinds`, up their broader terms (reaches_broader_term), each once and in
// fact order. The kinds' own names are not among them. Reads a bounded number of facts per end;
// never fails.
std::vector<std::string> find_kinds_among_ends(const KnowledgeBase& kb, std::span<const EntityRef> kinds,
                                               std::span<const SupportingFact> facts);

}  // namespace tolvaran
