#pragma once
// Where a question seeks a remedy, the best-scored statement of one leads the answer: the
// evidence counts by which the page orders statements would otherwise put a dictionary's
// much-cited kinds of the trouble above what eases it.
#include <cstddef>
#include <vector>

#include "src/answer/facts/supporting_fact.h"

namespace tolvaran {

// Marks the first fact among the first `within` whose relation says that its subject does good
// (not harm, not "no effect") as the answer's lead, and moves it first.
void lead_with_remedy(std::vector<SupportingFact>& facts, std::size_t within);

}  // namespace tolvaran
