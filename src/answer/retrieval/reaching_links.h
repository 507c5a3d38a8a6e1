#pragma once
// The links that took a question's subject to the entity asked in its place ("A kind of nausea
// is queasiness" for "what helps with queasy"), shown among the facts they led to, so that the
// reader sees why those facts answer.
#include <cstddef>
#include <span>
#include <vector>

#include "src/answer/facts/module_row.h"
#include "src/answer/facts/supporting_fact.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

// Puts the link facts after the first `lead` facts (at the end when there are fewer), each once
// and only where the facts do not hold it already, and keeps at most `limit` facts.
void show_reaching_links(const KnowledgeBase& kb, std::span<const ModuleRow> links, std::size_t lead,
                         std::size_t limit, std::vector<SupportingFact>& facts);

}  // namespace tolvaran
