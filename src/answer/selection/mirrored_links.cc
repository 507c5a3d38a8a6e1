/*
 * Compares two claims' entity keys crosswise, then falls back on their word sets.
 */
#include "src/answer/selection/mirrored_links.h"

#include "src/answer/scoring/mirrored_relations.h"

namespace tolvaran {

bool is_mirrored_link(ClaimedFact a, ClaimedFact b) {
  if (a.fact.module != b.fact.module || !states_same_link(a.fact.relation, b.fact.relation)) return false;
  const ClaimWords& x = a.claim;
  const ClaimWords& y = b.claim;
  const bool joins_itself = x.subject == x.object;
  if (!x.subject.empty() && !joins_itself && x.subject == y.object && x.object == y.subject) return true;
  // Equal word sets suffice even where the names differ; the empty check keeps two wordless claims
  // from matching.
  return !joins_itself && !x.words.empty() && x.words == y.words;
}

}  // namespace tolvaran
