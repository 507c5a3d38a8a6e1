#pragma once
// Small helpers with which the boolean planner and the pruning pass sort, classify and take
// apart scorers.
#include <cstddef>
#include <variant>
#include <vector>

#include "engine/query/scorer.h"
#include "engine/query/term_scorer.h"

namespace orvalin {

struct StrippedScorers {
  std::size_t all = 0;    // AllScorers removed
  std::size_t empty = 0;  // EmptyScorers removed
};

// Removes every AllScorer and EmptyScorer from the list, keeping the others in their order.
StrippedScorers strip_all_and_empty(std::vector<ScorerBox>& scorers);

// The term scorer taken out of its box when the scorer is one, else the scorer as it was.
std::variant<TermScorer, ScorerBox> take_term_scorer(ScorerBox scorer);

// Stable insertion sort of entries by the current doc of their scorer (`doc_of(entry)`): an
// entry moves left only past entries on a strictly larger doc.
template <class Entry, class DocOf>
void sort_term_scorers_by_doc(std::vector<Entry>& entries, DocOf doc_of) {
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const DocId doc = doc_of(entries[i]);
    std::size_t j = i;
    while (j > 0 && doc_of(entries[j - 1]) > doc) --j;
    if (j == i) continue;
    Entry moving = std::move(entries[i]);
    for (std::size_t k = i; k > j; --k) entries[k] = std::move(entries[k - 1]);
    entries[j] = std::move(moving);
  }
}

}  // namespace orvalin
